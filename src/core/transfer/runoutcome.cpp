#include "core/transfer/runoutcome.h"

#include <QRegularExpression>
#include <QStringList>

namespace loftwing::runoutcome {

namespace {

bool loginFailed(const UploadReport &report)
{
    return report.connectionTried && !report.loggedIn;
}

// "1 Datei" or "3 Dateien".
QString filesText(int count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" Datei") : QStringLiteral(" Dateien"));
}

} // namespace

bool failed(const UploadReport &report)
{
    return report.failed > 0 || report.deleteFailed > 0 || report.notTried > 0 || loginFailed(report);
}

int filesLeft(const UploadReport &report)
{
    return report.failed + report.deleteFailed + report.notTried;
}

QString reasonOf(const QString &errorLine)
{
    QString reason = errorLine;
    const qsizetype lineEnd = reason.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (lineEnd >= 0)
        reason.truncate(lineEnd);
    if (reason.startsWith(u'!'))
        reason.remove(0, 1);
    return reason.trimmed();
}

QString failureText(const UploadReport &report, const QString &reason)
{
    QStringList lines;
    QString why = reason;
    if (loginFailed(report)) {
        lines.append(QStringLiteral("Der Upload ist fehlgeschlagen, es wurde nichts übertragen."));
        if (why.isEmpty())
            why = QStringLiteral("keine Verbindung zum Server oder die Anmeldung wurde abgelehnt.");
    } else {
        QStringList what;
        if (report.failed > 0)
            what.append(filesText(report.failed) + QStringLiteral(" nicht gesendet"));
        if (report.deleteFailed > 0)
            what.append(filesText(report.deleteFailed) + QStringLiteral(" nicht auf dem Server gelöscht"));
        if (report.notTried > 0)
            what.append(filesText(report.notTried) + QStringLiteral(" nicht mehr versucht"));
        lines.append(QStringLiteral("Der Upload ist nicht vollständig: ") + what.join(QStringLiteral(", ")) + u'.');
    }
    if (!why.isEmpty())
        lines.append(QStringLiteral("Grund: ") + why);
    const int left = filesLeft(report);
    if (left > 0)
        lines.append(filesText(left) + (left == 1 ? QStringLiteral(" bleibt") : QStringLiteral(" bleiben"))
                     + QStringLiteral(" für den nächsten Upload."));
    else
        lines.append(QStringLiteral("Es wurde nichts übertragen."));
    return lines.join(u'\n');
}

QString failureCaption(const UploadReport &report)
{
    const int left = filesLeft(report);
    if (left == 0)
        return QStringLiteral("Letzter Upload fehlgeschlagen");
    return QStringLiteral("Letzter Upload fehlgeschlagen: ") + filesText(left) + QStringLiteral(" nicht übertragen");
}

QString successText(const UploadReport &report)
{
    QStringList done;
    if (report.sent > 0)
        done.append(filesText(report.sent) + QStringLiteral(" übertragen"));
    if (report.deleted > 0)
        done.append(filesText(report.deleted) + QStringLiteral(" auf dem Server gelöscht"));
    if (report.skipped > 0)
        done.append(filesText(report.skipped) + QStringLiteral(" übersprungen"));
    if (done.isEmpty())
        return {};
    return QStringLiteral("Fertig: ") + done.join(QStringLiteral(", "));
}

} // namespace loftwing::runoutcome
