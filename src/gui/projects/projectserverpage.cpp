#include "gui/projects/projectserverpage.h"

#include "core/projects/projectfields.h"
#include "core/projects/projectform.h"
#include "gui/projects/fieldexit.h"
#include "gui/projects/firstprojectwizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace loftwing {

namespace {

enum ConnectionIndex { Direct = 0, Proxy = 2, Socks4 = 3, Socks4A = 4, Socks5 = 5, Socks5NoAuth = 6 };

const QString kUnusedWithSftp = QStringLiteral("Bei SFTP ohne Bedeutung");

// Enables or disables one entry of a combo box; a disabled entry cannot be picked.
void setEntryEnabled(QComboBox *box, int index, bool enabled)
{
    if (auto *model = qobject_cast<QStandardItemModel *>(box->model())) {
        if (QStandardItem *item = model->item(index)) {
            item->setEnabled(enabled);
            item->setToolTip(enabled ? QString() : kUnusedWithSftp);
        }
    }
}

} // namespace

ProjectServerPage::ProjectServerPage(std::function<void(const QString &)> report, QWidget *parent)
    : QWidget(parent), m_report(std::move(report))
{
    keyFileChooser = [this](const QString &start) {
        const QString folder = start.isEmpty() ? QDir::homePath() + QStringLiteral("/.ssh") : start;
        return QFileDialog::getOpenFileName(this, QStringLiteral("Schlüsseldatei wählen"), folder);
    };
    auto *layout = new QVBoxLayout(this);
    auto *server = new QFormLayout;
    m_serverForm = server;
    m_protocolBox = new QComboBox(this);
    m_protocolBox->setObjectName(QStringLiteral("cbProtocol"));
    m_protocolBox->addItems({QStringLiteral("FTP"), QStringLiteral("SFTP (SSH)")});
    server->addRow(QStringLiteral("Protokoll"), m_protocolBox);
    m_host = addField(this, "host", {});
    m_host->setValidator(hostNameValidator(m_host, true));
    m_userEdit = addField(this, "userEdit", {});
    m_passwordEdit = addField(this, "UserPassword", {});
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_ftpdir = addField(this, "ftpdir", QStringLiteral("[A-Za-z0-9._/\\-]*"));
    server->addRow(QStringLiteral("Adresse"), m_host);
    server->addRow(QStringLiteral("Username"), m_userEdit);
    server->addRow(QStringLiteral("Passwort"), m_passwordEdit);
    m_keyFileRow = new QWidget(this);
    auto *keyFileLayout = new QHBoxLayout(m_keyFileRow);
    keyFileLayout->setContentsMargins(0, 0, 0, 0);
    m_keyFileEdit = new QLineEdit(m_keyFileRow);
    m_keyFileEdit->setObjectName(QStringLiteral("edKeyFile"));
    m_keyFileEdit->setToolTip(QStringLiteral("Privater SSH-Schlüssel für die Anmeldung. Bleibt das Feld leer, "
                                             "wird mit dem Passwort und dem SSH-Agenten angemeldet."));
    m_keyFileButton = new QToolButton(m_keyFileRow);
    m_keyFileButton->setObjectName(QStringLiteral("keyFileButton"));
    m_keyFileButton->setText(QStringLiteral("..."));
    m_keyFileButton->setToolTip(QStringLiteral("Schlüsseldatei wählen"));
    keyFileLayout->addWidget(m_keyFileEdit, 1);
    keyFileLayout->addWidget(m_keyFileButton);
    server->addRow(QStringLiteral("Schlüsseldatei"), m_keyFileRow);
    server->addRow(QStringLiteral("Verzeichnis"), m_ftpdir);

    m_connectionTypeBox = new QComboBox(this);
    m_connectionTypeBox->setObjectName(QStringLiteral("cbDirekt"));
    m_connectionTypeBox->addItems(connectiontypes::captions());
    m_sslTypeBox = new QComboBox(this);
    m_sslTypeBox->setObjectName(QStringLiteral("cbSSL"));
    m_sslTypeBox->addItems({QStringLiteral("Kein SSL verwenden"), QStringLiteral("AUTH TLS"), QStringLiteral("AUTH SSL"),
                       QStringLiteral("IMPLIZIT")});
    m_portEdit = addField(this, "PortEdit", QStringLiteral("\\d{0,5}"));
    m_timeoutEdit = addField(this, "edTimeOut", QStringLiteral("\\d{0,3}"));
    server->addRow(QStringLiteral("Verbindungs Typ"), m_connectionTypeBox);
    server->addRow(QStringLiteral("FTP über SSL"), m_sslTypeBox);
    server->addRow(QStringLiteral("Port"), m_portEdit);
    server->addRow(QStringLiteral("Zeitlimit"), m_timeoutEdit);
    layout->addLayout(server);

    m_listAllBox = new QCheckBox(QStringLiteral("'LIST -a' statt 'LIST' verwenden (wg. .htaccess etc)"), this);
    m_listAllBox->setObjectName(QStringLiteral("cbLISTA"));
    m_keepAliveBox = new QCheckBox(QStringLiteral("Verbindung halten im ftp-client"), this);
    m_keepAliveBox->setObjectName(QStringLiteral("cbNoop"));
    layout->addWidget(m_listAllBox);
    layout->addWidget(m_keepAliveBox);

    m_proxyGroup = new QGroupBox(QStringLiteral("Proxy u. Socks"), this);
    m_proxyGroup->setObjectName(QStringLiteral("gbProxy"));
    auto *proxy = new QFormLayout(m_proxyGroup);
    m_proxyEdit = addField(m_proxyGroup, "edProxy", {});
    m_proxyEdit->setValidator(hostNameValidator(m_proxyEdit, false));
    m_explorer = new QPushButton(QStringLiteral("Explorer "), m_proxyGroup);
    m_explorer->setObjectName(QStringLiteral("Explorer"));
    m_explorer->setToolTip(QStringLiteral("Daten beim Internet Explorer erfragen"));
    auto *proxyRow = new QHBoxLayout;
    proxyRow->addWidget(m_proxyEdit, 1);
    proxyRow->addWidget(m_explorer);
    m_proxyPortEdit = addField(m_proxyGroup, "edProxyPort", QStringLiteral("\\d{0,5}"));
    m_proxyUserEdit = addField(m_proxyGroup, "edProxyUN", {});
    m_proxyPasswordEdit = addField(m_proxyGroup, "edProxyPw", {});
    m_proxyPasswordEdit->setEchoMode(QLineEdit::Password);
    m_proxyUserLabel = new QLabel(QStringLiteral("Username"), m_proxyGroup);
    m_proxyPasswordLabel = new QLabel(QStringLiteral("Passwort"), m_proxyGroup);
    proxy->addRow(QStringLiteral("Proxy Adresse"), proxyRow);
    proxy->addRow(QStringLiteral("Port"), m_proxyPortEdit);
    proxy->addRow(m_proxyUserLabel, m_proxyUserEdit);
    proxy->addRow(m_proxyPasswordLabel, m_proxyPasswordEdit);
    layout->addWidget(m_proxyGroup);

    m_connectionTest = new QPushButton(QStringLiteral("Verbindungstest"), this);
    m_connectionTest->setObjectName(QStringLiteral("Verbindungstest"));
    auto *testRow = new QHBoxLayout;
    testRow->addStretch();
    testRow->addWidget(m_connectionTest);
    layout->addLayout(testRow);
    layout->addStretch();

    connect(m_connectionTypeBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        applyConnectionType(index);
        emit connectionTypeChanged(index);
    });
    connect(m_protocolBox, &QComboBox::currentIndexChanged, this, &ProjectServerPage::protocolChosen);
    connect(m_keyFileButton, &QToolButton::clicked, this, &ProjectServerPage::chooseKeyFile);
    applyProtocol();
    onFieldLeft(m_portEdit, [this] { checkNumberField(m_portEdit, "port", m_report); });
    onFieldLeft(m_proxyPortEdit, [this] { checkNumberField(m_proxyPortEdit, "proxyPO", m_report); });
    onFieldLeft(m_timeoutEdit, [this] { checkNumberField(m_timeoutEdit, "timeout", m_report); });
}

QLineEdit *ProjectServerPage::addField(QWidget *parent, const char *name, const QString &pattern)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    if (!pattern.isEmpty())
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), field));
    return field;
}

ServerProtocol ProjectServerPage::protocol() const
{
    return m_protocolBox->currentIndex() == 1 ? ServerProtocol::Sftp : ServerProtocol::Ftp;
}

void ProjectServerPage::protocolChosen()
{
    bool isNumber = false;
    const int port = m_portEdit->text().trimmed().toInt(&isNumber);
    if (isNumber)
        m_portEdit->setText(QString::number(projectfields::portForProtocol(protocol(), port)));
    applyProtocol();
    emit protocolChanged(protocol());
}

void ProjectServerPage::applyProtocol()
{
    const bool sftp = protocol() == ServerProtocol::Sftp;
    m_serverForm->setRowVisible(m_keyFileRow, sftp);
    m_keyFileRow->setEnabled(sftp);
    m_sslTypeBox->setEnabled(!sftp);
    m_sslTypeBox->setToolTip(sftp ? kUnusedWithSftp : QString());
    m_listAllBox->setEnabled(!sftp);
    // SFTP has no data connection to make active, and no FTP proxy; SOCKS stays.
    setEntryEnabled(m_connectionTypeBox, Direct, !sftp);
    setEntryEnabled(m_connectionTypeBox, Proxy, !sftp);
    applyConnectionType(m_connectionTypeBox->currentIndex());
}

void ProjectServerPage::chooseKeyFile()
{
    const QString present = m_keyFileEdit->text().trimmed();
    const QString chosen = keyFileChooser ? keyFileChooser(QFileInfo::exists(present) ? present : QString()) : QString();
    if (!chosen.isEmpty())
        m_keyFileEdit->setText(chosen);
}

void ProjectServerPage::applyConnectionType(int index)
{
    const bool sftp = protocol() == ServerProtocol::Sftp;
    m_proxyGroup->setEnabled(index > Proxy || (index == Proxy && !sftp));
    const bool socksWithUser = index == Socks4 || index == Socks4A || index == Socks5;
    m_proxyUserEdit->setEnabled(socksWithUser);
    m_proxyUserLabel->setEnabled(socksWithUser);
    m_proxyPasswordEdit->setEnabled(index != Socks5NoAuth);
    m_proxyPasswordLabel->setEnabled(index != Socks5NoAuth);
}

void ProjectServerPage::showForm(const ProjectForm &form)
{
    {
        // A shown project keeps its port: only a protocol the user picks proposes one.
        const QSignalBlocker quiet(m_protocolBox);
        m_protocolBox->setCurrentIndex(form.protocol == ServerProtocol::Sftp ? 1 : 0);
    }
    m_keyFileEdit->setText(form.keyFile);
    m_host->setText(form.host);
    m_userEdit->setText(form.user);
    m_passwordEdit->setText(form.password);
    m_ftpdir->setText(form.serverFolder);
    m_connectionTypeBox->setCurrentIndex(form.connectionIndex);
    m_sslTypeBox->setCurrentIndex(form.sslType);
    m_portEdit->setText(QString::number(form.port));
    m_timeoutEdit->setText(QString::number(form.timeout));
    m_listAllBox->setChecked(form.listAll);
    m_keepAliveBox->setChecked(form.keepAlive);
    m_proxyEdit->setText(form.proxy);
    m_proxyPortEdit->setText(form.proxyPort);
    m_proxyUserEdit->setText(form.proxyUser);
    m_proxyPasswordEdit->setText(form.proxyPassword);
    applyProtocol();
}

void ProjectServerPage::collect(ProjectForm &form) const
{
    form.protocol = protocol();
    form.keyFile = m_keyFileEdit->text();
    form.host = m_host->text();
    form.user = m_userEdit->text();
    form.password = m_passwordEdit->text();
    form.serverFolder = m_ftpdir->text();
    form.connectionIndex = m_connectionTypeBox->currentIndex();
    form.sslType = m_sslTypeBox->currentIndex();
    form.port = m_portEdit->text().toInt();
    form.timeout = m_timeoutEdit->text().toInt();
    form.listAll = m_listAllBox->isChecked();
    form.keepAlive = m_keepAliveBox->isChecked();
    form.proxy = m_proxyEdit->text();
    form.proxyPort = m_proxyPortEdit->text();
    form.proxyUser = m_proxyUserEdit->text();
    form.proxyPassword = m_proxyPasswordEdit->text();
}

} // namespace loftwing
