// FtpClient: running a request, the connection state and the exchange of commands and replies.
// The requests themselves are in ftpclientlogin.cpp, ftpclientcommands.cpp,
// ftpclienttransfers.cpp and ftpclientlistings.cpp.
#include "core/ftp/ftpclient.h"

#include "core/ftp/errortexts.h"
#include "core/ftp/ftpcontrolchannel.h"
#include "core/ftp/ftpwait.h"

namespace loftwing::ftp {

QString requestName(FtpRequest request)
{
    static const char *const names[] = {"Open", "Login", "Auth", "Type", "Cwd",
                                        "Pwd", "Size", "Mkd", "Rmd", "Dele", "Rename", "Put",
                                        "RestPut", "Append", "Get", "RestGet", "Dir", "DirAll", "MachineList",
                                        "Feat", "Syst", "Quote", "ConnectionTest", "Abort", "Quit"};
    return QString::fromLatin1(names[static_cast<int>(request)]);
}

QString stateName(FtpState state)
{
    static const char *const names[] = {"getrennt", "Namensauflösung", "verbinde", "verbunden",
                                        "warte auf Begrüßung", "bereit", "warte auf Antwort",
                                        "Datenübertragung"};
    return QString::fromLatin1(names[static_cast<int>(state)]);
}

FtpClient::FtpClient(QObject *parent)
    : RemoteEngine(parent)
{
}

FtpClient::~FtpClient()
{
    // Going away quietly: no signal reaches receivers that may be gone already.
    if (m_control) {
        QObject::disconnect(&m_control->socket(), nullptr, this, nullptr);
        m_control->abort();
    }
}

void FtpClient::setWaitContext(const AbortFlag *abortFlag, WaitHook waitHook)
{
    m_waitContext.abortFlag = abortFlag;
    m_waitContext.waitHook = std::move(waitHook);
}

bool FtpClient::connected() const
{
    return m_control && m_control->isOpen();
}

bool FtpClient::encrypted() const
{
    return connected() && m_control->isEncrypted();
}

void FtpClient::setState(FtpState state)
{
    if (state == m_state)
        return;
    if (m_debugEnabled)
        debug(QStringLiteral("Zustand: %1 -> %2").arg(stateName(m_state), stateName(state)));
    m_state = state;
    emit stateChanged(state);
}

void FtpClient::debug(const QString &text)
{
    if (m_debugEnabled)
        emit debugLine(QStringLiteral("* ") + text);
}

void FtpClient::noteReply(const FtpReply &reply)
{
    m_replyCode = reply.code;
    m_replyText = reply.text();
}

void FtpClient::dropSession(int error)
{
    const bool wasOpen = m_sessionOpen;
    m_sessionOpen = false;
    if (m_control)
        m_control->abort();
    m_currentType = QChar();
    m_dataProtected = false;
    m_protectionPending = false;
    m_utf8Enabled = false;
    setState(FtpState::Closed);
    if (wasOpen)
        emit sessionClosed(error);
}

void FtpClient::onControlDisconnected()
{
    // While a request runs, it sees the closed connection itself and reports it.
    if (m_busy || !m_sessionOpen)
        return;
    const QAbstractSocket::SocketError error = m_control->socket().error();
    dropSession(error == QAbstractSocket::RemoteHostClosedError ? 0 : winsockError(error));
}

void FtpClient::runRequest(FtpRequest request, RequestResult &result, const std::function<FtpResult()> &body)
{
    if (m_busy) {
        // Started from the wait hook while another request waits: refused, nothing is sent.
        result.code = kCodeFailure;
        result.errorText = QStringLiteral("426 Es läuft bereits eine Anfrage");
        result.category = ErrorCategory::Retryable;
        reportDone(request, result.code);
        return;
    }
    m_busy = true;
    m_dropped = false;
    m_outOfStep = false;
    m_replyCode = 0;
    m_replyText.clear();
    WaitContext context = m_waitContext;
    context.timeoutMs = m_settings.effectiveTimeoutMs();
    m_wait = std::make_unique<FtpWait>(context, m_dropped);

    const FtpResult outcome = body();
    if (!outcome.ok()) {
        debug(QStringLiteral("%1 fehlgeschlagen: %2 %3").arg(requestName(request)).arg(outcome.code).arg(outcome.text));
        // After a timeout, an abort or a broken reply the conversation with the server is out of
        // step: a late reply would be taken for the answer to the next command.
        const bool outOfStep = m_outOfStep || outcome.code == kCodeAborted || outcome.code == kCodeTimedOut;
        if (m_control && (outOfStep || !m_control->isOpen() || m_control->replyBroken())) {
            // A connection the server reset is reported with its Winsock number; one we end, or
            // the server closed in order, without.
            const QAbstractSocket::SocketError error = m_control->socket().error();
            const bool reset = !outOfStep && !m_control->isOpen() && error != QAbstractSocket::RemoteHostClosedError
                               && error != QAbstractSocket::SocketTimeoutError
                               && error != QAbstractSocket::UnknownSocketError;
            dropSession(reset ? winsockError(error) : 0);
        }
    }
    result.code = outcome.code;
    result.errorText = outcome.text;
    result.category = errorCategoryOf(outcome);
    result.replyCode = m_replyCode;
    result.replyText = m_replyText;
    m_busy = false;
    if (m_state != FtpState::Closed)
        setState(connected() ? FtpState::Ready : FtpState::Closed);
    reportDone(request, result.code);
}

void FtpClient::reportDone(FtpRequest request, int error)
{
    emit requestDone(request, error);
    // The session reports a failed connection or login itself.
    if (error != 0 && request != FtpRequest::Open && request != FtpRequest::Login)
        emit requestFailed(error);
}

RequestResult FtpClient::runRequest(FtpRequest request, const std::function<FtpResult()> &body)
{
    RequestResult result;
    runRequest(request, result, body);
    return result;
}

FtpResult FtpClient::requireConnection() const
{
    if (connected())
        return FtpResult::success();
    return {600, QStringLiteral("600 Keine Verbindung zum Server")};
}

FtpResult FtpClient::checkArgument(const QString &argument)
{
    if (!holdsLineBreak(argument))
        return FtpResult::success();
    const FtpResult refused{kCodeBadArgument,
                            QStringLiteral("501 Zeilenumbruch oder Nullzeichen im Namen abgelehnt")};
    emit display(QStringLiteral("! ") + refused.text);
    return refused;
}

FtpResult FtpClient::exchange(const QString &command, FtpReply &reply, const QString &shownAs)
{
    FtpResult result = requireConnection();
    if (!result.ok())
        return result;
    // Replies nobody asked for (a server's notice before it closes) are shown and dropped.
    FtpReply stale;
    while (m_control->pollReply(stale))
        noteReply(stale);
    setState(FtpState::WaitingReply);
    result = m_control->send(command, *m_wait, shownAs);
    if (!result.ok())
        return result;
    result = m_control->readReply(reply, *m_wait);
    if (result.ok())
        noteReply(reply);
    return result;
}

FtpResult FtpClient::commandStep(const QString &command, const std::function<bool(int)> &accepted,
                                 const QString &shownAs)
{
    FtpReply reply;
    const FtpResult result = exchange(command, reply, shownAs);
    if (!result.ok())
        return result;
    if (!accepted(reply.code))
        return {reply.code, reply.text()};
    return FtpResult::success();
}

FtpResult FtpClient::pathCommand(const QString &command, const QString &path)
{
    const FtpResult result = checkArgument(path);
    return result.ok() ? commandStep(command + path, isPositiveCode) : result;
}

void FtpClient::abort()
{
    if (m_busy)
        m_dropped = true;
    dropSession(0);
    if (m_control)
        m_control->abort();
    emit requestDone(FtpRequest::Abort, 0);
}

} // namespace loftwing::ftp
