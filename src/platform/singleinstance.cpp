#include "platform/singleinstance.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace loftwing {

namespace {
// The request a second start sends: bring the window forward.
constexpr QByteArrayView kRestoreRequest = "111\n";
constexpr int kConnectTimeoutMs = 1000;
} // namespace

namespace {

QString socketNameOf(const QString &instanceName)
{
    QString name = instanceName + QLatin1Char('-') + QString::number(getuid());
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name;
}

} // namespace

QString windowProgramInstance(const QString &programFolder)
{
    const QByteArray folder = QCryptographicHash::hash(programFolder.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("Loftwing 2.0 ") + QString::fromLatin1(folder.left(12));
}

SingleInstance::SingleInstance(const QString &instanceName, QObject *parent)
    : QObject(parent), m_socketName(socketNameOf(instanceName))
{
}

void SingleInstance::release()
{
    if (!m_server)
        return;
    m_server->close();
    delete m_server;
    m_server = nullptr;
}

bool SingleInstance::isRunning(const QString &instanceName)
{
    QLocalSocket socket;
    socket.connectToServer(socketNameOf(instanceName));
    return socket.waitForConnected(kConnectTimeoutMs);
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

bool SingleInstance::claim()
{
    if (askRunningInstanceToRestore())
        return false;

    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketName)) {
        // Nobody answered, so a socket file left by a crashed instance blocks the name.
        QLocalServer::removeServer(m_socketName);
        if (!m_server->listen(m_socketName)) {
            // Another instance started at this very moment and won.
            if (askRunningInstanceToRestore())
                return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                if (socket->readLine() == kRestoreRequest.toByteArray())
                    emit restoreRequested();
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}

bool SingleInstance::askRunningInstanceToRestore()
{
    QLocalSocket socket;
    socket.connectToServer(m_socketName);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    socket.write(kRestoreRequest.data(), kRestoreRequest.size());
    socket.waitForBytesWritten(kConnectTimeoutMs);
    socket.waitForDisconnected(kConnectTimeoutMs);
    return true;
}

} // namespace loftwing
