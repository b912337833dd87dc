/*
 * Keeps secrets in the desktop keyring through QtKeychain jobs, after first checking on the
 * session bus that a keyring service is there to answer. open connects to the address in
 * DBUS_SESSION_BUS_ADDRESS under a connection name of its own, asks the bus for running and
 * startable names, and drops that connection again before returning a keyring or nothing. read,
 * write and remove each build one job under kService and hand it to runJob. runJob blocks in a
 * local event loop until the job's finished signal or the answer time, and the resulting Answer is
 * turned into a lookup status or an error text.
 */
#include "platform/desktopkeyring.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QEventLoop>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace loftwing {

namespace {

const QString kService = QStringLiteral("Loftwing");
// This limit is per bus question. keyringServiceOnBus may ask twice, so open can block for up to
// twice this time.
constexpr int kBusAnswerMilliseconds = 2000;

// The services QtKeychain keeps passwords with on Linux.
const QStringList kKeyringServices = {QStringLiteral("org.freedesktop.secrets"), QStringLiteral("org.kde.kwalletd5")};

// Asks the bus itself, waiting at most kBusAnswerMilliseconds.
QVariant askBus(const QDBusConnection &bus, const QString &method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"), method);
    // This call blocks. A timeout and an error reply both come back as an invalid QVariant, which
    // the caller sees as an empty name list.
    const QDBusMessage reply = bus.call(call, QDBus::Block, kBusAnswerMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst();
}

// A keyring service runs on the bus, or the bus starts one when asked.
bool keyringServiceOnBus(const QDBusConnection &bus)
{
    // ListNames covers services running now and ListActivatableNames covers those the bus can
    // start on demand. The first hit ends the search, so the second question is skipped when a
    // keyring already runs.
    for (const char *question : {"ListNames", "ListActivatableNames"}) {
        const QStringList names = askBus(bus, QLatin1String(question)).toStringList();
        for (const QString &service : kKeyringServices) {
            if (names.contains(service))
                return true;
        }
    }
    return false;
}

// The result of one job as runJob saw it. When the wait ran out, arrived stays false, error keeps
// OtherError and the texts stay empty.
struct Answer
{
    bool arrived = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString errorText;
    QString secret;
};

// Starts the job and waits for its end or the answer time. The job deletes itself when it ends,
// also after the wait was given up.
Answer runJob(QKeychain::Job *job, std::chrono::seconds answerTime)
{
    // Shared rather than on the stack: the finished lambda may run after runJob has returned, and
    // the copy of the pointer it holds keeps the Answer alive.
    auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    // Protects the lambda from a loop that is already gone. Once runJob has returned, waiting
    // turns null and a late finished signal only fills the orphaned Answer.
    QPointer<QEventLoop> waiting(&loop);
    job->setAutoDelete(true);
    // Never the plain-text file QtKeychain could fall back to.
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [answer, waiting](QKeychain::Job *finished) {
        answer->arrived = true;
        answer->error = finished->error();
        answer->errorText = finished->errorString();
        if (const auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(finished))
            answer->secret = read->textData();
        if (waiting)
            waiting->quit();
    });
    // Quits the loop at the answer time. The timer is bound to loop, so it is dropped with the
    // loop instead of firing later.
    QTimer::singleShot(answerTime, &loop, &QEventLoop::quit);
    job->start();
    // The job may already have finished inside start(). Entering exec() then would wait for a quit
    // that has already happened and sit out the whole answer time.
    if (!answer->arrived)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return *answer;
}

// A timeout names the answer time in seconds, so 5 seconds gives "... innerhalb von 5 Sekunden
// ...". Any other failure passes on QtKeychain's own error string.
QString failureText(const Answer &answer, std::chrono::seconds answerTime)
{
    if (!answer.arrived)
        return QStringLiteral("der Schlüsselbund hat nicht innerhalb von %1 Sekunden geantwortet")
            .arg(answerTime.count());
    return QStringLiteral("der Schlüsselbund meldet: %1").arg(answer.errorText);
}

} // namespace

DesktopKeyring::DesktopKeyring(std::chrono::seconds answerTime) : m_answerTime(answerTime)
{
}

std::unique_ptr<DesktopKeyring> DesktopKeyring::open(std::chrono::seconds answerTime)
{
    // An unset variable and an empty one are treated the same: no session bus, no keyring.
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty())
        return nullptr;
    // A connection of its own to the address as it is now: the process's shared session bus
    // connection keeps whatever address it was first made with.
    const QString connectionName = QStringLiteral("loftwing-keyring-check");
    bool found = false;
    {
        // Scoped so that this handle is released before disconnectFromBus drops the named
        // connection, which lets the next open use the same name again.
        const QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName);
        found = bus.isConnected() && keyringServiceOnBus(bus);
    }
    QDBusConnection::disconnectFromBus(connectionName);
    if (!found)
        return nullptr;
    // new instead of make_unique, because the constructor is private.
    return std::unique_ptr<DesktopKeyring>(new DesktopKeyring(answerTime));
}

SecretStore::Lookup DesktopKeyring::read(const QString &name)
{
    auto *job = new QKeychain::ReadPasswordJob(kService);
    job->setKey(name);
    const Answer answer = runJob(job, m_answerTime);
    Lookup lookup;
    // EntryNotFound is a normal Missing, not a failure. Everything else, including no answer at
    // all, becomes Failed with a text.
    if (answer.arrived && answer.error == QKeychain::NoError) {
        lookup.status = Lookup::Status::Found;
        lookup.secret = answer.secret;
    } else if (answer.arrived && answer.error == QKeychain::EntryNotFound) {
        lookup.status = Lookup::Status::Missing;
    } else {
        lookup.status = Lookup::Status::Failed;
        lookup.error = failureText(answer, m_answerTime);
    }
    return lookup;
}

bool DesktopKeyring::write(const QString &name, const QString &secret, QString *error)
{
    auto *job = new QKeychain::WritePasswordJob(kService);
    job->setKey(name);
    job->setTextData(secret);
    const Answer answer = runJob(job, m_answerTime);
    if (answer.arrived && answer.error == QKeychain::NoError)
        return true;
    if (error)
        *error = failureText(answer, m_answerTime);
    return false;
}

bool DesktopKeyring::remove(const QString &name, QString *error)
{
    auto *job = new QKeychain::DeletePasswordJob(kService);
    job->setKey(name);
    const Answer answer = runJob(job, m_answerTime);
    // Removing a name that does not exist counts as success, so remove can be repeated.
    if (answer.arrived && (answer.error == QKeychain::NoError || answer.error == QKeychain::EntryNotFound))
        return true;
    if (error)
        *error = failureText(answer, m_answerTime);
    return false;
}

} // namespace loftwing
