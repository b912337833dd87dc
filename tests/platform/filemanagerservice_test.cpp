// "Im Dateimanager zeigen" against a file manager stand-in on a private D-Bus bus: what
// FileManagerService sends, and that it reports a bus without a file manager.
#include "platform/filemanagerservice.h"
#include "support/privatesessionbus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// Answers ShowItems on its own thread (the service's caller blocks) and notes what it was given.
class FileManagerStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shownUris()
    {
        QMutexLocker lock(&m_mutex);
        return m_uris;
    }

public slots:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        QMutexLocker lock(&m_mutex);
        m_uris += uris;
    }

private:
    QMutex m_mutex;
    QStringList m_uris;
};

TEST(FileManagerService, ShowsItemsAsFileUrisAndSaysWhenNoFileManagerIsThere)
{
    int argc = 1;
    char name[] = "loftwing_platform_tests";
    char *argv[] = {name, nullptr};
    // argc and argv must stay valid while the application object lives; that object is created
    // before any D-Bus connection because QtDBus needs a QCoreApplication.
    QCoreApplication application(argc, argv);
    test::PrivateSessionBus bus;
    if (!bus.problem().isEmpty())
        GTEST_SKIP() << "no private bus: " << bus.problem().toStdString();
    // The path has spaces and a non-ASCII letter, so the expected URI checks that both are
    // percent-encoded, with Ü written as its two UTF-8 bytes.
    const QStringList paths{QStringLiteral("/tmp/Seite mit Leerzeichen/Über.htm")};
    {
        // This named connection goes to a bus where no org.freedesktop.FileManager1 name is
        // registered yet, so showItems has no one to answer.
        const QDBusConnection client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("fm-empty"));
        EXPECT_FALSE(FileManagerService(client).showItems(paths)) << "no file manager on the bus";
    }
    // The connection is closed by name only after the block has released the client copy.
    QDBusConnection::disconnectFromBus(QStringLiteral("fm-empty"));

    QThread thread;
    FileManagerStandIn standIn;
    // The object is moved before it is registered, because showItems blocks the test thread until
    // the reply comes and that thread could not answer the call itself.
    standIn.moveToThread(&thread);
    thread.start();
    {
        QDBusConnection service = QDBusConnection::connectToBus(bus.address(), QStringLiteral("fm-stand-in"));
        ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &standIn,
                                           QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
        const QDBusConnection client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("fm-client"));
        EXPECT_TRUE(FileManagerService(client).showItems(paths));
        // The mock's mutex is taken again here, because ShowItems wrote the list on the other
        // thread.
        EXPECT_EQ(standIn.shownUris(), QStringList{"file:///tmp/Seite%20mit%20Leerzeichen/%C3%9Cber.htm"});
        // An empty list is refused even though a file manager is now registered.
        EXPECT_FALSE(FileManagerService(client).showItems({})) << "nothing to show";
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("fm-client"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fm-stand-in"));
    // The thread is joined before standIn and thread leave scope, so standIn is never destroyed
    // while its thread still runs.
    thread.quit();
    thread.wait();
}

} // namespace

#include "filemanagerservice_test.moc"
