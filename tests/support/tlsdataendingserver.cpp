#include "support/tlsdataendingserver.h"

#include "support/ftptestservers.h"

#include <QDir>

namespace loftwing::test {

QString TlsDataEndingServer::start(Ending ending, bool announceSize)
{
    if (!QDir().mkpath(rootFolder()))
        return QStringLiteral("cannot start: no root folder");
    const QString error = makeTestCertificate(workFolder());
    if (!error.isEmpty())
        return QStringLiteral("cannot start: ") + error;
    QString endingName = QStringLiteral("close-notify");
    if (ending == Ending::NoCloseNotify)
        endingName = QStringLiteral("no-close-notify");
    else if (ending == Ending::Truncated)
        endingName = QStringLiteral("truncated");
    QStringList arguments{supportFile(QStringLiteral("tls_data_ending_server.py")),
                          QStringLiteral("--host"), host(),
                          QStringLiteral("--port"), QStringLiteral("{port}"),
                          QStringLiteral("--root"), rootFolder(),
                          QStringLiteral("--password"), password(),
                          QStringLiteral("--cert"), certificatePath(),
                          QStringLiteral("--key"), workFolder() + QStringLiteral("/key.pem"),
                          QStringLiteral("--ending"), endingName};
    if (announceSize)
        arguments << QStringLiteral("--announce-size");
    return launch(QStringLiteral("/usr/bin/python3"), arguments);
}

} // namespace loftwing::test
