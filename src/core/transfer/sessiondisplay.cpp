#include "core/transfer/sessiondisplay.h"

#include "core/base/runcontrol.h"
#include "core/base/sessionlogbook.h"
#include "core/ftp/errortexts.h"
#include "core/ftp/ftpclient.h"
#include "core/projects/connectionplan.h"
#include "core/projects/loadedproject.h"
#include "core/projects/projectstore.h"
#include "core/transfer/serversession.h"
#include "core/transfer/transferprogress.h"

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

SessionDisplay::SessionDisplay(const TransferContext &context, ServerSession &session, ftp::FtpClient &client,
                               QObject *parent)
    : QObject(parent), m_context(context), m_session(session), m_client(client)
{
    connect(&m_session, &ServerSession::requestFailed, this, &SessionDisplay::onRequestFailed);
    connect(&m_client, &ftp::FtpClient::stateChanged, this, &SessionDisplay::onStateChanged);
    connect(&m_client, &ftp::FtpClient::sslHandshakeDone, this, &SessionDisplay::sslActive);
    connect(&m_session, &ServerSession::connectStarted, this, [this] { m_sessionLast = m_sessionStart; });
    connect(&m_session, &ServerSession::connecting, this, [this](const ConnectionPlan &plan) {
        writeConnectionReport(plan);
        writeRouteReport(plan);
        m_context.log.writeToLog(QStringLiteral("|Band Limit      : ") + QString::number(m_context.project.config.bandLimit)
                                 + QStringLiteral(" kb"));
    });
    connect(&m_session, &ServerSession::sessionOpened, this, &SessionDisplay::onSessionOpened);
    connect(&m_session, &ServerSession::sessionClosing, this, &SessionDisplay::onSessionClosing);
    m_trafficTimer = new QTimer(this);
    m_trafficTimer->setInterval(1000);
    connect(m_trafficTimer, &QTimer::timeout, this, &SessionDisplay::onTrafficTimer);
}

void SessionDisplay::writeConnectionReport(const ConnectionPlan &plan)
{
    const LoadedProject &project = m_context.project;
    const ProjectConfig &config = project.config;
    const ftp::FtpSettings &settings = plan.settings;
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
    const QString mode = m_session.transferMode() == TransferMode::Ascii    ? QStringLiteral("ASCII")
                         : m_session.transferMode() == TransferMode::Binary ? QStringLiteral("Binär")
                                                                : QStringLiteral("Auto");
    log(QStringLiteral("|Transfermodus   : ") + mode);
}

void SessionDisplay::writeRouteReport(const ConnectionPlan &plan)
{
    auto log = [this](const QString &line) { m_context.log.writeToLog(line); };
    if (plan.protocol == ServerProtocol::Sftp)
        log(QStringLiteral("|Protokoll       : SFTP"));
    log(QStringLiteral("|Verbindungs Typ : ") + plan.routeName);
    if (plan.kind == ConnectionKind::Direct && plan.protocol == ServerProtocol::Ftp) {
        log(QStringLiteral("|Port Range      : ") + QString::number(plan.settings.dataPortRangeStart)
            + QStringLiteral(" - ") + QString::number(plan.settings.dataPortRangeEnd));
    } else if (plan.kind == ConnectionKind::Proxy) {
        log(QStringLiteral("|Proxy           : ") + plan.settings.proxyServer);
        log(QStringLiteral("|Proxy Port      : ") + plan.settings.proxyPort);
    }
}

qint64 SessionDisplay::trafficSoFar() const
{
    const RemoteEngine &engine = m_session.engine();
    return engine.totalSent() + engine.totalReceived() + m_session.otherConnectionsTraffic();
}

void SessionDisplay::trafficTick(bool moved)
{
    m_sessionLast = m_context.clock();
    if (moved) {
        m_idleSeconds = 0;
        return;
    }
    if (!m_session.wantsKeepAlive())
        return;
    if (++m_idleSeconds >= 60) {
        m_idleSeconds = 0;
        m_session.keepAlive();
    }
}

void SessionDisplay::onTrafficTimer()
{
    const qint64 bytes = trafficSoFar();
    const qint64 moved = bytes - m_trafficTotal;
    emit throughputShown(TransferProgress::rateText(moved));
    m_trafficTotal = bytes;
    trafficTick(moved != 0);
    emit connectedTimeShown(TransferProgress::clockText(m_sessionStart.msecsTo(m_sessionLast)));
}

QString SessionDisplay::sessionSizeText(qint64 size)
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

QString SessionDisplay::connectHostName() const
{
    const ftp::FtpSettings &settings = m_client.settings();
    return settings.connectionType == ftp::ConnectionType::FtpProxy ? settings.proxyServer : settings.hostName;
}

void SessionDisplay::onRequestFailed(int error)
{
    // While the log is muted (the folder check, where a folder that does not exist yet is
    // expected to fail) a failure makes no line and no sound.
    if (!m_context.runControl.abortFlag().isSet() && !m_context.log.isMuted()) {
        m_context.log.writeToLog(ftp::errorText(error, true));
        emit errorSound();
    }
}

void SessionDisplay::onSessionOpened()
{
    m_sessionStart = m_context.clock();
    m_sessionLast = m_sessionStart;
    m_trafficTotal = trafficSoFar();
    m_idleSeconds = 0;
    m_trafficTimer->start();
    emit sessionStarted();
}

void SessionDisplay::onSessionClosing(int error)
{
    m_trafficTimer->stop();
    emit sessionEnded();
    // The error text carries its own "! ".
    if (error != 0)
        m_context.log.writeToLog(ftp::errorText(error, false));
    if (m_sessionStart.isValid() && m_sessionLast > m_sessionStart) {
        m_context.log.writeToLog(QStringLiteral("+ Verbunden mit Server : ")
                                 + durationText(m_sessionStart.secsTo(m_sessionLast)) + QStringLiteral(" Total gesendet : ")
                                 + sessionSizeText(m_session.engine().totalSent() + m_session.otherConnectionsTraffic())
                                 + QStringLiteral(" Total empfangen : ") + sessionSizeText(m_session.engine().totalReceived()));
    }
}

void SessionDisplay::onStateChanged(FtpState state)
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
