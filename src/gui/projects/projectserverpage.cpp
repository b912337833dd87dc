#include "gui/projects/projectserverpage.h"

#include "core/projects/projectform.h"
#include "gui/projects/fieldexit.h"
#include "gui/projects/firstprojectwizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace loftwing {

namespace {

enum ConnectionIndex { Direct = 0, Proxy = 2, Socks4 = 3, Socks4A = 4, Socks5 = 5, Socks5NoAuth = 6 };

} // namespace

ProjectServerPage::ProjectServerPage(std::function<void(const QString &)> report, QWidget *parent)
    : QWidget(parent), m_report(std::move(report))
{
    auto *layout = new QVBoxLayout(this);
    auto *server = new QFormLayout;
    m_host = addField(this, "host", {});
    m_host->setValidator(hostNameValidator(m_host, true));
    m_userEdit = addField(this, "userEdit", {});
    m_passwordEdit = addField(this, "UserPassword", {});
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_ftpdir = addField(this, "ftpdir", QStringLiteral("[A-Za-z0-9._/\\-]*"));
    server->addRow(QStringLiteral("Adresse"), m_host);
    server->addRow(QStringLiteral("Username"), m_userEdit);
    server->addRow(QStringLiteral("Passwort"), m_passwordEdit);
    server->addRow(QStringLiteral("Verzeichnis"), m_ftpdir);

    m_cbDirekt = new QComboBox(this);
    m_cbDirekt->setObjectName(QStringLiteral("cbDirekt"));
    m_cbDirekt->addItems(connectiontypes::captions());
    m_cbSSL = new QComboBox(this);
    m_cbSSL->setObjectName(QStringLiteral("cbSSL"));
    m_cbSSL->addItems({QStringLiteral("Kein SSL verwenden"), QStringLiteral("AUTH TLS"), QStringLiteral("AUTH SSL"),
                       QStringLiteral("IMPLIZIT")});
    m_portEdit = addField(this, "PortEdit", QStringLiteral("\\d{0,5}"));
    m_edTimeOut = addField(this, "edTimeOut", QStringLiteral("\\d{0,3}"));
    server->addRow(QStringLiteral("Verbindungs Typ"), m_cbDirekt);
    server->addRow(QStringLiteral("FTP über SSL"), m_cbSSL);
    server->addRow(QStringLiteral("Port"), m_portEdit);
    server->addRow(QStringLiteral("Zeitlimit"), m_edTimeOut);
    layout->addLayout(server);

    m_cbLISTA = new QCheckBox(QStringLiteral("'LIST -a' statt 'LIST' verwenden (wg. .htaccess etc)"), this);
    m_cbLISTA->setObjectName(QStringLiteral("cbLISTA"));
    m_cbNoop = new QCheckBox(QStringLiteral("Verbindung halten im ftp-client"), this);
    m_cbNoop->setObjectName(QStringLiteral("cbNoop"));
    layout->addWidget(m_cbLISTA);
    layout->addWidget(m_cbNoop);

    m_proxyGroup = new QGroupBox(QStringLiteral("Proxy u. Socks"), this);
    m_proxyGroup->setObjectName(QStringLiteral("gbProxy"));
    auto *proxy = new QFormLayout(m_proxyGroup);
    m_edProxy = addField(m_proxyGroup, "edProxy", {});
    m_edProxy->setValidator(hostNameValidator(m_edProxy, false));
    m_explorer = new QPushButton(QStringLiteral("Explorer "), m_proxyGroup);
    m_explorer->setObjectName(QStringLiteral("Explorer"));
    m_explorer->setToolTip(QStringLiteral("Daten beim Internet Explorer erfragen"));
    auto *proxyRow = new QHBoxLayout;
    proxyRow->addWidget(m_edProxy, 1);
    proxyRow->addWidget(m_explorer);
    m_edProxyPort = addField(m_proxyGroup, "edProxyPort", QStringLiteral("\\d{0,5}"));
    m_edProxyUN = addField(m_proxyGroup, "edProxyUN", {});
    m_edProxyPw = addField(m_proxyGroup, "edProxyPw", {});
    m_edProxyPw->setEchoMode(QLineEdit::Password);
    m_proxyUserLabel = new QLabel(QStringLiteral("Username"), m_proxyGroup);
    m_proxyPasswordLabel = new QLabel(QStringLiteral("Passwort"), m_proxyGroup);
    proxy->addRow(QStringLiteral("Proxy Adresse"), proxyRow);
    proxy->addRow(QStringLiteral("Port"), m_edProxyPort);
    proxy->addRow(m_proxyUserLabel, m_edProxyUN);
    proxy->addRow(m_proxyPasswordLabel, m_edProxyPw);
    layout->addWidget(m_proxyGroup);

    m_connectionTest = new QPushButton(QStringLiteral("Verbindungstest"), this);
    m_connectionTest->setObjectName(QStringLiteral("Verbindungstest"));
    auto *testRow = new QHBoxLayout;
    testRow->addStretch();
    testRow->addWidget(m_connectionTest);
    layout->addLayout(testRow);
    layout->addStretch();

    connect(m_cbDirekt, &QComboBox::currentIndexChanged, this, [this](int index) {
        applyConnectionType(index);
        emit connectionTypeChanged(index);
    });
    onFieldLeft(m_portEdit, [this] { checkNumberField(m_portEdit, "port", m_report); });
    onFieldLeft(m_edProxyPort, [this] { checkNumberField(m_edProxyPort, "proxyPO", m_report); });
    onFieldLeft(m_edTimeOut, [this] { checkNumberField(m_edTimeOut, "timeout", m_report); });
}

QLineEdit *ProjectServerPage::addField(QWidget *parent, const char *name, const QString &pattern)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    if (!pattern.isEmpty())
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), field));
    return field;
}

void ProjectServerPage::applyConnectionType(int index)
{
    m_proxyGroup->setEnabled(index >= Proxy);
    const bool socksWithUser = index == Socks4 || index == Socks4A || index == Socks5;
    m_edProxyUN->setEnabled(socksWithUser);
    m_proxyUserLabel->setEnabled(socksWithUser);
    m_edProxyPw->setEnabled(index != Socks5NoAuth);
    m_proxyPasswordLabel->setEnabled(index != Socks5NoAuth);
}

void ProjectServerPage::showForm(const ProjectForm &form)
{
    m_host->setText(form.host);
    m_userEdit->setText(form.user);
    m_passwordEdit->setText(form.password);
    m_ftpdir->setText(form.serverFolder);
    m_cbDirekt->setCurrentIndex(form.connectionIndex);
    m_cbSSL->setCurrentIndex(form.sslType);
    m_portEdit->setText(QString::number(form.port));
    m_edTimeOut->setText(QString::number(form.timeout));
    m_cbLISTA->setChecked(form.listAll);
    m_cbNoop->setChecked(form.keepAlive);
    m_edProxy->setText(form.proxy);
    m_edProxyPort->setText(form.proxyPort);
    m_edProxyUN->setText(form.proxyUser);
    m_edProxyPw->setText(form.proxyPassword);
    applyConnectionType(form.connectionIndex);
}

void ProjectServerPage::collect(ProjectForm &form) const
{
    form.host = m_host->text();
    form.user = m_userEdit->text();
    form.password = m_passwordEdit->text();
    form.serverFolder = m_ftpdir->text();
    form.connectionIndex = m_cbDirekt->currentIndex();
    form.sslType = m_cbSSL->currentIndex();
    form.port = m_portEdit->text().toInt();
    form.timeout = m_edTimeOut->text().toInt();
    form.listAll = m_cbLISTA->isChecked();
    form.keepAlive = m_cbNoop->isChecked();
    form.proxy = m_edProxy->text();
    form.proxyPort = m_edProxyPort->text();
    form.proxyUser = m_edProxyUN->text();
    form.proxyPassword = m_edProxyPw->text();
}

} // namespace loftwing
