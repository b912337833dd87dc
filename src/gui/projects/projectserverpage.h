#pragma once

#include "core/projects/projectconfig.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace loftwing {

struct ProjectForm;

// The project manager's page "Server und ftp": the protocol (FTP or SFTP), the server account
// with the SSH key file, the connection type with SSL, port and time limit, and the proxy or
// SOCKS data. With SFTP the FTP-only controls are disabled: the TLS type, the active direct type
// and the FTP proxy, and "LIST -a".
class ProjectServerPage : public QWidget
{
    Q_OBJECT
public:
    // report shows the message of a refused field value.
    explicit ProjectServerPage(std::function<void(const QString &)> report, QWidget *parent = nullptr);

    void showForm(const ProjectForm &form);
    void collect(ProjectForm &form) const;

    // Enables the proxy group and its user and password fields as the connection type and the
    // protocol need.
    void applyConnectionType(int index);

    ServerProtocol protocol() const;

    // Opens the file dialog for the key file, starting at the given file or in ~/.ssh; the
    // chosen file or empty. Replaced by tests.
    std::function<QString(const QString &start)> keyFileChooser;

    QComboBox *protocolBox() const { return m_protocolBox; }
    QLineEdit *keyFileEdit() const { return m_keyFileEdit; }
    QToolButton *keyFileButton() const { return m_keyFileButton; }
    QCheckBox *listAllBox() const { return m_listAllBox; }

    QLineEdit *host() const { return m_host; }
    QLineEdit *userEdit() const { return m_userEdit; }
    QLineEdit *passwordEdit() const { return m_passwordEdit; }
    QComboBox *connectionTypeBox() const { return m_connectionTypeBox; }
    QComboBox *sslTypeBox() const { return m_sslTypeBox; }
    QLineEdit *portEdit() const { return m_portEdit; }
    QLineEdit *timeoutEdit() const { return m_timeoutEdit; }
    QLineEdit *proxyEdit() const { return m_proxyEdit; }
    QLineEdit *proxyPortEdit() const { return m_proxyPortEdit; }
    QLineEdit *proxyUserEdit() const { return m_proxyUserEdit; }
    QLineEdit *proxyPasswordEdit() const { return m_proxyPasswordEdit; }
    QGroupBox *proxyGroup() const { return m_proxyGroup; }
    QPushButton *connectionTestButton() const { return m_connectionTest; }
    QPushButton *explorerButton() const { return m_explorer; }

signals:
    void connectionTypeChanged(int index);
    // The protocol was changed in its box (not when a project is shown).
    void protocolChanged(ServerProtocol protocol);

private:
    QLineEdit *addField(QWidget *parent, const char *name, const QString &pattern);
    // The user chose another protocol: proposes its usual port in place of the other's.
    void protocolChosen();
    // Shows the key file only for SFTP and disables what SFTP does not use.
    void applyProtocol();
    void chooseKeyFile();

    std::function<void(const QString &)> m_report;
    QFormLayout *m_serverForm = nullptr;
    QComboBox *m_protocolBox = nullptr;
    QWidget *m_keyFileRow = nullptr;
    QLineEdit *m_keyFileEdit = nullptr;
    QToolButton *m_keyFileButton = nullptr;
    QLineEdit *m_host = nullptr;
    QLineEdit *m_userEdit = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QLineEdit *m_ftpdir = nullptr;
    QComboBox *m_connectionTypeBox = nullptr;
    QComboBox *m_sslTypeBox = nullptr;
    QLineEdit *m_portEdit = nullptr;
    QLineEdit *m_timeoutEdit = nullptr;
    QCheckBox *m_listAllBox = nullptr;
    QCheckBox *m_keepAliveBox = nullptr;
    QGroupBox *m_proxyGroup = nullptr;
    QLineEdit *m_proxyEdit = nullptr;
    QLineEdit *m_proxyPortEdit = nullptr;
    QLabel *m_proxyUserLabel = nullptr;
    QLineEdit *m_proxyUserEdit = nullptr;
    QLabel *m_proxyPasswordLabel = nullptr;
    QLineEdit *m_proxyPasswordEdit = nullptr;
    QPushButton *m_explorer = nullptr;
    QPushButton *m_connectionTest = nullptr;
};

} // namespace loftwing
