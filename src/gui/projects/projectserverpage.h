#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace loftwing {

struct ProjectForm;

// The project manager's page "Server und ftp": the server account, the connection type with
// SSL, port and time limit, and the proxy or SOCKS data.
class ProjectServerPage : public QWidget
{
    Q_OBJECT
public:
    // report shows the message of a refused field value.
    explicit ProjectServerPage(std::function<void(const QString &)> report, QWidget *parent = nullptr);

    void showForm(const ProjectForm &form);
    void collect(ProjectForm &form) const;

    // Enables the proxy group and its user and password fields as the connection type needs.
    void applyConnectionType(int index);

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

private:
    QLineEdit *addField(QWidget *parent, const char *name, const QString &pattern);

    std::function<void(const QString &)> m_report;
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
