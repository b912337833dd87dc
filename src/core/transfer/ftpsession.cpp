#include "core/transfer/ftpsession.h"

#include "core/transfer/transferprogress.h"

#include "core/base/busystate.h"
#include "core/base/messages.h"
#include "core/base/runcontrol.h"
#include "core/base/sessionlogbook.h"
#include "core/base/textprompt.h"
#include "core/ftp/errortexts.h"
#include "core/ftp/ftpclient.h"
#include "core/projects/connectionplan.h"
#include "core/projects/loadedproject.h"
#include "core/projects/projectcheck.h"
#include "core/projects/projectstore.h"
#include "core/projects/trustedcertificates.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QSysInfo>
#include <QTimer>

#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace loftwing {

using ftp::FtpRequest;
using ftp::FtpState;

namespace {

// Seconds as "hh:mm:ss"; hours go on past 24.
QString durationText(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// How long this process has run, from /proc.
qint64 processSeconds()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray statText = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold blanks.
    const qsizetype close = statText.lastIndexOf(')');
    const QList<QByteArray> fields = statText.mid(close + 2).split(' ');
    // starttime is field 22 of the line, the 20th after the name.
    if (fields.size() < 20)
        return 0;
    const double startTicks = fields.at(19).toDouble();
    const double systemUp = uptime.readAll().split(' ').value(0).toDouble();
    const long ticks = sysconf(_SC_CLK_TCK);
    return static_cast<qint64>(systemUp - startTicks / (ticks > 0 ? ticks : 100));
}

// The resident memory of this process, as /proc reports it ("12345 kB").
QString processMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    // Files in /proc report no size, so they are read whole rather than tested for their end.
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("VmRSS:"))
            return QString::fromLatin1(line.mid(6)).simplified();
    }
    return {};
}

} // namespace

FtpSession::FtpSession(const TransferContext &context, Messages &messages, ftp::FtpClient &client, TextPrompt &prompt,
                       QObject *parent)
    : QObject(parent), m_context(context), m_messages(messages), m_client(client), m_prompt(prompt)
{
    connect(&m_client, &ftp::FtpClient::display, this, [this](const QString &line) { m_context.log.writeToLog(line); });
    connect(&m_client, &ftp::FtpClient::debugLine, this, [this](const QString &line) {
        if (m_context.log.debugLinesWanted())
            m_context.log.writeToLog(line);
    });
    connect(&m_client, &ftp::FtpClient::requestDone, this, &FtpSession::onRequestDone);
    connect(&m_client, &ftp::FtpClient::sessionConnected, this, &FtpSession::onSessionConnected);
    connect(&m_client, &ftp::FtpClient::sessionClosed, this, &FtpSession::onSessionClosed);
    connect(&m_client, &ftp::FtpClient::stateChanged, this, &FtpSession::onStateChanged);
    connect(&m_client, &ftp::FtpClient::sslHandshakeDone, this, &FtpSession::sslActive);
    connect(&m_client, &ftp::FtpClient::certificateTrusted, this, &FtpSession::keepTrustedCertificate);
    m_trafficTimer = new QTimer(this);
    m_trafficTimer->setInterval(1000);
    connect(m_trafficTimer, &QTimer::timeout, this, &FtpSession::onTrafficTimer);
}

void FtpSession::keepTrustedCertificate(const QString &fingerprint)
{
    LoadedProject &project = m_context.project;
    if (project.name.isEmpty())
        return;
    trustedcertificates::add(project.settings, fingerprint);
    project.config.trustedFingerprints = trustedcertificates::read(project.settings);
    const QString problem = trustedcertificates::store(m_context.settings, project.name, fingerprint);
    if (!problem.isEmpty())
        m_context.log.writeToLog(QStringLiteral("! Zertifikat nicht gespeichert: ") + problem);
}

bool FtpSession::checkConnectionSettings()
{
    ProjectConfig &config = m_context.project.config;
    QString text;

    if (config.host.isEmpty()) {
        text += QStringLiteral("Server Name fehlt\r\n");
    } else {
        const qsizetype forbidden = firstForbiddenHostCharacter(config.host);
        if (forbidden >= 0)
            text += QStringLiteral("Unerlaubte Zeichen ab: ") + config.host.mid(forbidden)
                    + QStringLiteral(" im Server Namen\r\n");
    }
    if (config.user.isEmpty())
        text += QStringLiteral("User Name fehlt\r\n");

    const ConnectionKind kind = connectionKindOf(config.connectionType);
    const bool socksWithLogin =
        kind == ConnectionKind::Socks4 || kind == ConnectionKind::Socks4A || kind == ConnectionKind::Socks5;
    if (kind != ConnectionKind::Direct && kind != ConnectionKind::DirectPassive && config.proxy.isEmpty())
        text += QStringLiteral("Proxy/Socks Adresse wurde nicht angegeben!");
    if (socksWithLogin && config.proxyUser.isEmpty())
        text += QStringLiteral("Socks Username wurde nicht angegeben!");
    if (kind == ConnectionKind::Socks5 && config.proxyPassword.isEmpty())
        text += QStringLiteral("Socks Passwort wurde nicht angegeben!");

    if (!text.isEmpty()) {
        m_messages.showInformation(text + QStringLiteral("\n\nBitte überprüfen Sie die Einstellungen für den Account!"));
        return false;
    }

    // A password entered here holds for the loaded project until another one is loaded; it is
    // never stored.
    if (config.password.isEmpty()) {
        QString entry;
        if (m_prompt.askText(QStringLiteral("Password für Server"),
                             QStringLiteral("Bitte das Password für den Server eingeben"), true, entry))
            config.password = entry.trimmed();
    }
    return !config.password.isEmpty();
}

bool FtpSession::connectToServer()
{
    emit connectEnabledChanged(false);
    struct EnableAgain
    {
        FtpSession *session;
        ~EnableAgain() { emit session->connectEnabledChanged(true); }
    } enableAgain{this};

    m_context.runControl.abortFlag().clear();
    if (!m_client.connected())
        m_loggedIn = false;
    if (m_loggedIn)
        return true;

    m_context.log.dropUnstampedLines();
    m_sessionLast = m_sessionStart;
    emit statusHintCleared();
    m_loginFolder.clear();

    if (!checkConnectionSettings())
        return false;

    m_lineReady = !m_dialUpStep || m_dialUpStep();
    if (!m_lineReady)
        return false;

    if (m_client.connected())
        m_client.abort();

    struct EndBusy
    {
        BusyState &busy;
        ~EndBusy() { busy.endBusy(); }
    } endBusy{m_context.busy};
    m_connecting = false;

    const ConnectionPlan plan = connectionPlanFor(m_context.project.config);
    m_client.settings() = plan.settings;
    writeConnectionReport();
    writeRouteReport(plan);
    m_context.log.writeToLog(QStringLiteral("|Band Limit      : ") + QString::number(m_context.project.config.bandLimit)
                             + QStringLiteral(" kb"));

    m_context.busy.beginBusy();
    if (m_context.runControl.waitHook())
        m_context.runControl.waitHook()();

    m_connecting = true;
    m_sessionOpen = false;
    m_loggedIn = false;
    m_serverFolder.clear();
    const ftp::RequestResult opened = m_client.open();
    if (!opened.ok()) {
        m_context.log.writeToLog(ftp::errorText(opened.code, true) + u'\r'
                                 + QStringLiteral("Es konnte keine Verbindug zum FTP-Server hergestellt werden"));
        connectionFailed();
        return false;
    }
    const ftp::LoginResult login = m_client.logIn();
    if (login.secured)
        emit sslActive();
    if (!login.ok()) {
        // The server's reply is in the log; a refused explicit TLS has its line from the request.
        connectionFailed();
        return false;
    }
    loginCompleted();
    return m_loggedIn;
}

void FtpSession::connectionFailed()
{
    m_context.runControl.abortFlag().set();
    m_connecting = false;
    m_loggedIn = false;
}

void FtpSession::writeConnectionReport()
{
    const LoadedProject &project = m_context.project;
    const ProjectConfig &config = project.config;
    const ftp::FtpSettings &settings = m_client.settings();
    const QLocale locale;
    const QDateTime now = m_context.clock();

    QString caption = m_windowCaption.trimmed();
    while (caption.contains(QStringLiteral("  ")))
        caption.replace(QStringLiteral("  "), QStringLiteral(" "));

    utsname names{};
    const bool haveNames = uname(&names) == 0;
    struct sysinfo info{};
    const bool haveSystem = sysinfo(&info) == 0;

    auto log = [this](const QString &line) { m_context.log.writeToLog(line); };
    log(QStringLiteral("|Start           : ") + locale.toString(now.date(), QLocale::ShortFormat) + u' '
        + locale.toString(now.time(), QLocale::LongFormat));
    log(QStringLiteral("|Loftwing  : ") + caption);
    log(QStringLiteral("|Winsock         : Version ") + QSysInfo::kernelVersion() + QStringLiteral("  ")
        + QSysInfo::kernelType() + QStringLiteral(" sockets, Qt ") + QString::fromLatin1(qVersion()));
    log(QStringLiteral("|Loftwing    : ")
        + (QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString()));
    if (!m_skinFile.isEmpty())
        log(QStringLiteral("|Skin            : ") + m_skinFile);
    log(QStringLiteral("|Laufzeit        : ") + durationText(processSeconds()));
    log(QStringLiteral("|Speicher        : ") + processMemory());
    log(QStringLiteral("|OS              : ") + QSysInfo::prettyProductName()
        + (haveNames ? QStringLiteral(" (") + QString::fromLocal8Bit(names.sysname) + u' '
                           + QString::fromLocal8Bit(names.release) + u' ' + QString::fromLocal8Bit(names.version)
                           + u')'
                     : QString()));
    if (haveSystem) {
        const quint64 unit = info.mem_unit ? info.mem_unit : 1;
        const quint64 mb = 1024 * 1024;
        log(QStringLiteral("|Speicher total  : ") + QString::number(info.freeram * unit / mb) + QStringLiteral(" MB frei von ")
            + QString::number(info.totalram * unit / mb) + QStringLiteral(" MB"));
        log(QStringLiteral("|Laufzeit OS     : ") + durationText(info.uptime));
    } else {
        log(QStringLiteral("|Speicher total  : "));
        log(QStringLiteral("|Laufzeit OS     : "));
    }
    log(QStringLiteral("|Sprache         : ") + QLocale::system().name() + QStringLiteral(" (")
        + QLocale::languageToString(QLocale::system().language()) + u')');

    const QStringList projects = ProjectStore(m_context.settings).names();
    qsizetype position = -1;
    for (qsizetype i = 0; i < projects.size(); ++i) {
        if (projects.at(i).compare(project.name, Qt::CaseInsensitive) == 0) {
            position = i;
            break;
        }
    }
    log(QStringLiteral("|Projekt         : ") + project.name + u'[' + QString::number(position + 1) + u'/'
        + QString::number(projects.size()) + u']');
    log(QStringLiteral("|Stammordner     : ") + project.rootFolder);
    log(QStringLiteral("|Server Name     : ") + settings.hostName);
    log(QStringLiteral("|Startverzeichnis: ") + config.serverFolder);
    log(QStringLiteral("|Port            : ") + settings.port);
    log(QStringLiteral("|Timeout         : ") + QString::number(settings.timeout) + QStringLiteral(" Sekunden"));
    const QString mode = m_transferMode == TransferMode::Ascii    ? QStringLiteral("ASCII")
                         : m_transferMode == TransferMode::Binary ? QStringLiteral("Binär")
                                                                : QStringLiteral("Auto");
    log(QStringLiteral("|Transfermodus   : ") + mode);
}

void FtpSession::writeRouteReport(const ConnectionPlan &plan)
{
    auto log = [this](const QString &line) { m_context.log.writeToLog(line); };
    log(QStringLiteral("|Verbindungs Typ : ") + plan.routeName);
    if (plan.kind == ConnectionKind::Direct) {
        log(QStringLiteral("|Port Range      : ") + QString::number(plan.settings.dataPortRangeStart)
            + QStringLiteral(" - ") + QString::number(plan.settings.dataPortRangeEnd));
    } else if (plan.kind == ConnectionKind::Proxy) {
        log(QStringLiteral("|Proxy           : ") + plan.settings.proxyServer);
        log(QStringLiteral("|Proxy Port      : ") + plan.settings.proxyPort);
    }
}

void FtpSession::loginCompleted()
{
    m_connecting = false;
    m_loggedIn = true;
    emit disconnectEnabledChanged(true);

    m_client.setType(ftp::TransferType::Ascii);

    {
        LogMuteGuard mute(m_context.log);
        m_client.features();
    }

    const FolderResult where = m_client.printDirectory();
    if (!where.ok())
        return;
    m_serverFolder = where.folder;
    const QString folder = m_context.project.config.serverFolder;
    if (!folder.isEmpty())
        changeServerFolder(folder);
    m_loginFolder = m_serverFolder;
    if (!m_loginFolder.endsWith(u'/'))
        m_loginFolder += u'/';
}

bool FtpSession::canContinue() const
{
    return !m_context.runControl.abortFlag().isSet() && m_loggedIn && m_client.connected() && !m_closing;
}

bool FtpSession::beginRequest(RequestResult &refused)
{
    const auto refuse = [&refused](int code, const QString &text, ErrorCategory category) {
        refused.code = code;
        refused.errorText = text;
        refused.category = category;
        return false;
    };
    if (m_commandBusy)
        return refuse(ftp::kCodeFailure, QStringLiteral("426 Es läuft bereits eine Anfrage"), ErrorCategory::Retryable);
    if (m_context.runControl.abortFlag().isSet())
        return refuse(ftp::kCodeAborted, QStringLiteral("426 Abbruch durch Anwender"), ErrorCategory::Aborted);
    if (!m_client.connected() || !m_loggedIn)
        return refuse(600, QStringLiteral("600 Keine Verbindung zum Server"), ErrorCategory::Retryable);
    m_commandBusy = true;
    m_requestHoldsBusy = m_context.windowMode() == WindowMode::Client;
    if (m_requestHoldsBusy)
        m_context.busy.beginBusy();
    return true;
}

void FtpSession::endRequest()
{
    if (m_requestHoldsBusy)
        m_context.busy.endBusy();
    m_requestHoldsBusy = false;
    m_commandBusy = false;
}

bool FtpSession::runRequest(const std::function<bool()> &work)
{
    return request([&work] {
               RequestResult done;
               if (!work())
                   done.code = ftp::kCodeFailure;
               return done;
           })
        .ok();
}

SizeResult FtpSession::serverFileSize(const QString &name)
{
    return request([&] { return m_server.fileSize(name); });
}

RequestResult FtpSession::removeServerFolder(const QString &name)
{
    return request([&] { return m_server.removeFolder(name); });
}

RequestResult FtpSession::makeServerFolder(const QString &name)
{
    const RequestResult made = request([&] { return m_server.makeFolder(name); });
    const QString attribute = m_context.project.config.folderAttribute;
    if (made.ok() && attribute.size() == 3)
        request([&] { return m_server.setPermissions(name, attribute); });
    return made;
}

RequestResult FtpSession::changeServerFolder(const QString &folder)
{
    const QString path = folder.isEmpty() ? QStringLiteral("/") : folder;
    const RequestResult changed = request([&] { return m_server.changeFolder(path); });
    if (!changed.ok())
        return changed;
    const FolderResult where = request([this] { return m_server.currentFolder(); });
    if (where.ok())
        m_serverFolder = where.folder;
    return where;
}

RequestResult FtpSession::enterServerFolder(const QString &folder)
{
    const QString path = folder.isEmpty() ? QStringLiteral("/") : folder;
    const RequestResult entered = request([&] { return m_server.changeFolder(path); });
    if (entered.ok())
        m_serverFolder.clear();
    return entered;
}

bool FtpSession::isInLoginFolder() const
{
    if (m_serverFolder.isEmpty() || m_loginFolder.isEmpty())
        return false;
    return m_serverFolder == m_loginFolder || m_serverFolder + u'/' == m_loginFolder;
}

ListingResult FtpSession::readServerFolder()
{
    const RequestResult type = request([this] { return m_client.setType(ftp::TransferType::Ascii); });
    if (!type.ok()) {
        ListingResult failed;
        static_cast<RequestResult &>(failed) = type;
        return failed;
    }
    ftp::ListOptions options;
    options.all = m_context.project.config.listAll;
    options.showLines = true;
    return request([&] { return m_client.list(QString(), options); });
}

TransferResult FtpSession::download(const QString &serverName, const QString &localName)
{
    return request([&] { return m_server.download(serverName, localName); });
}

TransferResult FtpSession::resumeDownload(const QString &serverName, const QString &localName)
{
    DownloadOptions options;
    options.resume = true;
    return request([&] { return m_server.download(serverName, localName, options); });
}

RequestResult FtpSession::renameServerFile(const QString &oldName, const QString &newName,
                                           const std::function<void(const QString &)> &renamed)
{
    if (newName.isEmpty()) {
        RequestResult refused;
        refused.code = 501;
        refused.errorText = QStringLiteral("501 Kein neuer Name");
        refused.category = ErrorCategory::Permanent;
        return refused;
    }
    const RequestResult done = request([&] { return m_server.rename(oldName, newName); });
    if (done.ok()) {
        if (renamed)
            renamed(newName);
    } else {
        m_messages.showInformation(oldName + QStringLiteral(" konnte nicht umbenannt werden"));
    }
    return done;
}

void FtpSession::disconnectClient()
{
    emit disconnectEnabledChanged(false);
    m_context.runControl.abortFlag().clear();
    m_client.abort();
    emit fileListModeRequested();
}

void FtpSession::endConnection()
{
    if (m_client.connected())
        m_client.abort();
    clearState();
    emit disconnectEnabledChanged(false);
}

void FtpSession::stop()
{
    m_context.runControl.abortFlag().set();
    if (m_connecting) {
        clearState();
        m_client.abort();
    }
}

void FtpSession::trafficTick(bool moved)
{
    m_sessionLast = m_context.clock();
    if (moved) {
        m_idleSeconds = 0;
        return;
    }
    if (m_context.windowMode() != WindowMode::Client || !m_keepAlive)
        return;
    if (++m_idleSeconds >= 60) {
        m_idleSeconds = 0;
        const FolderResult where = request([this] { return m_server.currentFolder(); });
        if (where.ok())
            m_serverFolder = where.folder;
    }
}

void FtpSession::onTrafficTimer()
{
    const qint64 bytes = m_client.totalSent() + m_client.totalReceived() + m_otherTraffic;
    const qint64 moved = bytes - m_trafficTotal;
    emit throughputShown(TransferProgress::rateText(moved));
    m_trafficTotal = bytes;
    trafficTick(moved != 0);
    emit connectedTimeShown(TransferProgress::clockText(m_sessionStart.msecsTo(m_sessionLast)));
}

QString FtpSession::sessionSizeText(qint64 size)
{
    const QLocale locale;
    if (size < 1024)
        return QString::number(size) + QStringLiteral("  bytes");
    if (size <= 1048575)
        return locale.toString(size / 1024.0, 'f', 2) + QStringLiteral(" kb");
    if (size <= 1073741823)
        return locale.toString(size / 1048576.0, 'f', 2) + QStringLiteral(" mb");
    return locale.toString(size / 1073741824.0, 'f', 2) + QStringLiteral(" gb");
}

void FtpSession::clearState()
{
    m_connecting = false;
    m_sessionOpen = false;
    m_loggedIn = false;
}

QString FtpSession::connectHostName() const
{
    const ftp::FtpSettings &settings = m_client.settings();
    return settings.connectionType == ftp::ConnectionType::ftpProxy ? settings.proxyServer : settings.hostName;
}

void FtpSession::onRequestDone(FtpRequest request, int error)
{
    if (error == 0)
        return;
    switch (request) {
    case FtpRequest::Open:
    case FtpRequest::Login:
        // connectToServer reports these itself.
        break;
    default:
        // While the log is muted (the folder check, where a folder that does not exist yet is
        // expected to fail) a failure makes no line and no sound.
        if (!m_context.runControl.abortFlag().isSet() && !m_context.log.isMuted()) {
            m_context.log.writeToLog(ftp::errorText(error, true));
            emit errorSound();
        }
        break;
    }
}

void FtpSession::onSessionConnected(int error)
{
    if (error != 0)
        return;
    m_sessionOpen = true;
    m_sessionStart = m_context.clock();
    m_sessionLast = m_sessionStart;
    m_otherTraffic = 0;
    m_trafficTotal = m_client.totalSent() + m_client.totalReceived();
    m_idleSeconds = 0;
    m_trafficTimer->start();
    emit sessionStarted();
}

void FtpSession::onSessionClosed(int error)
{
    clearState();
    m_context.runControl.abortFlag().set();
    emit disconnectEnabledChanged(false);
    m_trafficTimer->stop();
    emit sessionEnded();
    // The error text carries its own "! ".
    if (error != 0)
        m_context.log.writeToLog(ftp::errorText(error, false));
    if (m_sessionStart.isValid() && m_sessionLast > m_sessionStart) {
        m_context.log.writeToLog(QStringLiteral("+ Verbunden mit Server : ") + durationText(m_sessionStart.secsTo(m_sessionLast))
                          + QStringLiteral(" Total gesendet : ") + sessionSizeText(m_client.totalSent() + m_otherTraffic)
                          + QStringLiteral(" Total empfangen : ") + sessionSizeText(m_client.totalReceived()));
    }
    m_context.busy.endBusy();
    emit fileListModeRequested();
    m_context.runControl.abortFlag().clear();
}

void FtpSession::onStateChanged(FtpState state)
{
    const ftp::FtpSettings &settings = m_client.settings();
    switch (state) {
    case FtpState::Lookup:
        m_context.log.writeToLog(QStringLiteral("|Domain Name System (DNS lookup) für ") + connectHostName());
        break;
    case FtpState::Connected:
        m_context.log.writeToLog(QStringLiteral("+ Mit Server ") + settings.hostName + QStringLiteral(" verbunden"));
        break;
    case FtpState::AwaitingGreeting:
        m_context.log.writeToLog(QStringLiteral("+ IP : ") + m_client.peerAddress().toString() + QStringLiteral(" (")
                          + connectHostName() + u')');
        m_context.log.writeToLog(QStringLiteral("+ Verbindung zum FTP-Server herstellen, Zeitlimit: ")
                          + QString::number(settings.timeout) + QStringLiteral(" Sekunden"));
        break;
    default:
        break;
    }
}

} // namespace loftwing
