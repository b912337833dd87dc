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
    QComboBox *cbDirekt() const { return m_cbDirekt; }
    QComboBox *cbSSL() const { return m_cbSSL; }
    QLineEdit *portEdit() const { return m_portEdit; }
    QLineEdit *edTimeOut() const { return m_edTimeOut; }
    QLineEdit *edProxy() const { return m_edProxy; }
    QLineEdit *edProxyPort() const { return m_edProxyPort; }
    QLineEdit *edProxyUN() const { return m_edProxyUN; }
    QLineEdit *edProxyPw() const { return m_edProxyPw; }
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
    QComboBox *m_cbDirekt = nullptr;
    QComboBox *m_cbSSL = nullptr;
    QLineEdit *m_portEdit = nullptr;
    QLineEdit *m_edTimeOut = nullptr;
    QCheckBox *m_cbLISTA = nullptr;
    QCheckBox *m_cbNoop = nullptr;
    QGroupBox *m_proxyGroup = nullptr;
    QLineEdit *m_edProxy = nullptr;
    QLineEdit *m_edProxyPort = nullptr;
    QLabel *m_proxyUserLabel = nullptr;
    QLineEdit *m_edProxyUN = nullptr;
    QLabel *m_proxyPasswordLabel = nullptr;
    QLineEdit *m_edProxyPw = nullptr;
    QPushButton *m_explorer = nullptr;
    QPushButton *m_connectionTest = nullptr;
};

} // namespace loftwing
