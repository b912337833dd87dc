// FtpClient: the requests that are one command (or two, for a rename) on the control connection.
#include "core/ftp/ftpclient.h"

#include "core/ftp/ftpcontrolchannel.h"

#include <algorithm>

namespace loftwing::ftp {

RequestResult FtpClient::setType(TransferType type)
{
    // doType sends nothing when the wanted type is already the one in force, so repeating the same
    // setType costs no round trip.
    return runRequest(FtpRequest::Type, [this, type] { return doType(type); });
}

RequestResult FtpClient::changeDirectory(const QString &path)
{
    // pathCommand builds the line from the command word and the path; MKD, RMD and DELE below
    // follow the same pattern with their own word.
    return runRequest(FtpRequest::Cwd, [this, &path] { return pathCommand(QStringLiteral("CWD "), path); });
}

FolderResult FtpClient::printDirectory()
{
    FolderResult result;
    // runRequest fills the status fields of this result while the lambda writes the parsed folder
    // into result.folder. That is why the result is created first and returned afterwards.
    runRequest(FtpRequest::Pwd, result, [this, &result] { return doPwd(result.folder); });
    return result;
}

SizeResult FtpClient::size(const QString &path)
{
    SizeResult result;
    // doSize sets result.size to -1 before any check, so every failed request reports -1 instead
    // of a leftover size.
    runRequest(FtpRequest::Size, result, [this, &path, &result] { return doSize(path, result.size); });
    return result;
}

RequestResult FtpClient::makeDirectory(const QString &path)
{
    return runRequest(FtpRequest::Mkd, [this, &path] { return pathCommand(QStringLiteral("MKD "), path); });
}

RequestResult FtpClient::removeDirectory(const QString &path)
{
    return runRequest(FtpRequest::Rmd, [this, &path] { return pathCommand(QStringLiteral("RMD "), path); });
}

RequestResult FtpClient::deleteFile(const QString &path)
{
    return runRequest(FtpRequest::Dele, [this, &path] { return pathCommand(QStringLiteral("DELE "), path); });
}

RequestResult FtpClient::rename(const QString &from, const QString &to)
{
    // Both names are checked before anything is sent. RNTO goes out only after RNFR got exactly
    // 350; any other RNFR reply ends the request with that reply.
    return runRequest(FtpRequest::Rename, [this, &from, &to] {
        FtpResult result = checkArgument(from);
        if (result.ok())
            result = checkArgument(to);
        if (result.ok())
            result = commandStep(QStringLiteral("RNFR ") + from, [](int code) { return code == 350; });
        if (result.ok())
            result = commandStep(QStringLiteral("RNTO ") + to, isPositiveCode);
        return result;
    });
}

FeaturesResult FtpClient::features()
{
    FeaturesResult result;
    // Besides filling result.features, doFeat may send OPTS UTF8 ON as a second command on the
    // same request.
    runRequest(FtpRequest::Feat, result, [this, &result] { return doFeat(result.features); });
    return result;
}

RequestResult FtpClient::system()
{
    return runRequest(FtpRequest::Syst, [this] { return doSyst(); });
}

RequestResult FtpClient::raw(const QString &command)
{
    return runRequest(FtpRequest::Quote, [this, &command] {
        const FtpResult result = checkArgument(command);
        if (!result.ok())
            return result;
        // The prefix test ignores case, so "pass x" also counts. Such a command gets the same
        // fixed text as the third commandStep argument that doPass uses.
        const bool password = command.startsWith(QLatin1String("PASS "), Qt::CaseInsensitive);
        // isNotNegativeCode decides success here, so a raw command succeeds on any reply that is
        // not negative.
        return commandStep(command, isNotNegativeCode, password ? QStringLiteral("Sende Passwort") : QString());
    });
}

FtpResult FtpClient::doType(TransferType type)
{
    // Binary maps to 'I' and every other TransferType maps to 'A'.
    const QChar wanted = type == TransferType::Binary ? QLatin1Char('I') : QLatin1Char('A');
    FtpResult result = requireConnection();
    if (!result.ok() || m_currentType == wanted)
        return result; // a type already in force is not sent again
    // m_currentType changes only when TYPE is accepted, so a refused TYPE leaves the previous type
    // recorded and the next call tries again.
    result = commandStep(QStringLiteral("TYPE ") + wanted, isPositiveCode);
    if (result.ok())
        m_currentType = wanted;
    return result;
}

FtpResult FtpClient::doSyst()
{
    return commandStep(QStringLiteral("SYST"), isPositiveCode);
}

FtpResult FtpClient::doPwd(QString &folder)
{
    FtpReply reply;
    const FtpResult result = exchange(QStringLiteral("PWD"), reply);
    if (!result.ok())
        return result;
    // Only 257 counts; any other code, positive or not, is returned with the server's text and
    // folder is left untouched.
    if (reply.code != 257)
        return {reply.code, reply.text()};
    // Only the first reply line is handed to parsePwdReply.
    folder = parsePwdReply(reply.lines.first());
    return FtpResult::success();
}

FtpResult FtpClient::doSize(const QString &path, qint64 &size)
{
    // This is set before any check, so callers such as findResumeOffset see -1 on every failure
    // path.
    size = -1;
    FtpResult result = checkArgument(path);
    if (!result.ok())
        return result;
    FtpReply reply;
    result = exchange(QStringLiteral("SIZE ") + path, reply);
    if (!result.ok())
        return result;
    if (reply.code != 213)
        return {reply.code, reply.text()};
    size = parseSizeReply(reply.lines.first());
    // A 213 whose number cannot be parsed gives a negative size and becomes a failure, not a
    // success with size -1.
    if (size < 0)
        return {kCodeFailure, QStringLiteral("426 Antwort auf SIZE nicht lesbar")};
    return FtpResult::success();
}

FtpResult FtpClient::doFeat(QStringList &features)
{
    FtpReply reply;
    FtpResult result = exchange(QStringLiteral("FEAT"), reply);
    if (!result.ok())
        return result;
    if (!reply.isPositive())
        return {reply.code, reply.text()};
    features = parseFeatures(reply);
    // This is a case-insensitive comparison of whole entries, so "utf8" matches but an entry with
    // anything after the word does not.
    const bool utf8 = std::any_of(features.cbegin(), features.cend(), [](const QString &feature) {
        return feature.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0;
    });
    if (utf8 && !m_utf8Enabled) {
        // Names travel as UTF-8 anyway; this asks servers that default to another code page.
        result = commandStep(QStringLiteral("OPTS UTF8 ON"), isNotNegativeCode);
        // Only abort and timeout end the request. Any other refusal of OPTS is ignored and the
        // flag is still set, so the option is not asked for again while it stays set.
        if (result.code == kCodeAborted || result.code == kCodeTimedOut)
            return result;
        m_utf8Enabled = true;
    }
    return FtpResult::success();
}

} // namespace loftwing::ftp
