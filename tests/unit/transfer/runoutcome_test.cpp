// What the window tells at the end of an upload run.
#include "core/transfer/runoutcome.h"

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

TEST(RunOutcome, AFailedRunSaysWhatFailedWhyAndWhatIsLeft)
{
    struct Case
    {
        const char *what;
        UploadReport report;
        QString reason;
        bool failed;
        QString text;
    };
    UploadReport refusedLogin;
    refusedLogin.connectionTried = true;
    refusedLogin.notTried = 4;
    UploadReport lostServer;
    lostServer.connectionTried = lostServer.loggedIn = true;
    lostServer.sent = 2;
    lostServer.failed = 1;
    lostServer.notTried = 3;
    UploadReport wentWell;
    wentWell.connectionTried = wentWell.loggedIn = true;
    wentWell.sent = 5;
    UploadReport heldBack = wentWell;
    heldBack.deletionsHeldBack = 7;
    const Case cases[] = {
        {"a refused login", refusedLogin, QStringLiteral("530 Nicht angemeldet."), true,
         QStringLiteral("Der Upload ist fehlgeschlagen, es wurde nichts übertragen.\nGrund: 530 Nicht angemeldet.\n"
                        "4 Dateien bleiben für den nächsten Upload.")},
        {"a connection that failed without an error line", refusedLogin, QString(), true,
         QStringLiteral("Der Upload ist fehlgeschlagen, es wurde nichts übertragen.\nGrund: keine Verbindung zum "
                        "Server oder die Anmeldung wurde abgelehnt.\n4 Dateien bleiben für den nächsten Upload.")},
        {"a server that went away mid-run", lostServer, QString(), true,
         QStringLiteral("Der Upload ist nicht vollständig: 1 Datei nicht gesendet, 3 Dateien nicht mehr versucht.\n"
                        "4 Dateien bleiben für den nächsten Upload.")},
        {"every file went", wentWell, QString(), false, {}},
        {"held-back deletions are a decision, not a failure", heldBack, QString(), false, {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(runoutcome::failed(c.report), c.failed) << c.what;
        if (c.failed) {
            EXPECT_EQ(runoutcome::failureText(c.report, c.reason).toStdString(), c.text.toStdString()) << c.what;
        }
    }
    EXPECT_EQ(runoutcome::successText(wentWell), QStringLiteral("Fertig: 5 Dateien übertragen"));
    EXPECT_TRUE(runoutcome::successText(UploadReport{}).isEmpty()) << "a run that did nothing says nothing";
}

TEST(RunOutcome, TheReasonIsTheErrorLineWithoutMarkAndTip)
{
    EXPECT_EQ(runoutcome::reasonOf(QStringLiteral("! 530 Nicht angemeldet.\r\nTip: Benutzername prüfen.")),
              QStringLiteral("530 Nicht angemeldet."));
    EXPECT_EQ(runoutcome::reasonOf(QStringLiteral("!Winsock meldet : 10061 Verbindung abgelehnt.\rEs konnte keine")),
              QStringLiteral("Winsock meldet : 10061 Verbindung abgelehnt."));
    EXPECT_TRUE(runoutcome::reasonOf(QString()).isEmpty());
}

} // namespace
