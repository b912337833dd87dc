#include "core/projects/projectcheck.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// Fields that pass both checks; each case spoils some of them.
ProjectCheckFields completeFields(const QString &rootFolder)
{
    ProjectCheckFields fields;
    fields.rootFolder = rootFolder;
    fields.host = QStringLiteral("ftp.example.org");
    fields.user = QStringLiteral("web");
    fields.password = QStringLiteral("geheim");
    return fields;
}

struct CheckCase
{
    const char *name;
    std::function<void(ProjectCheckFields &)> change;
    QStringList projectFindings;
    QStringList connectionFindings;
};

class ProjectCheckTable : public ::testing::Test
{
protected:
    QTemporaryDir m_root;
};

TEST_F(ProjectCheckTable, FindingsInOrderForProjectAndConnectionCheck)
{
    ASSERT_TRUE(m_root.isValid());
    const QString missingFolder = m_root.path() + QStringLiteral("/fehlt");
    const std::vector<CheckCase> cases = {
        {"complete", [](ProjectCheckFields &) {}, {}, {}},
        {"umlauts and digits pass", [](ProjectCheckFields &f) { f.host = QStringLiteral("  ftp.müller-Ärger9.de  "); },
         {}, {}},
        {"underscore", [](ProjectCheckFields &f) { f.host = QStringLiteral("my_host.de"); },
         {"Server Adresse : unerlaubte Zeichen ab: _host.de"}, {"Server Adresse : unerlaubte Zeichen ab: _host.de"}},
        {"sharp s is not an umlaut", [](ProjectCheckFields &f) { f.host = QStringLiteral("straße.de"); },
         {"Server Adresse : unerlaubte Zeichen ab: ße.de"}, {"Server Adresse : unerlaubte Zeichen ab: ße.de"}},
        {"blank host", [](ProjectCheckFields &f) { f.host = QStringLiteral("   "); },
         {"Server Adresse : fehlt"}, {"Server Adresse : fehlt"}},
        {"root folder missing", [&](ProjectCheckFields &f) { f.rootFolder = missingFolder; },
         {"Homepage Ordner " + missingFolder + " ist nicht vorhanden!"}, {}},
        {"everything empty", [](ProjectCheckFields &f) { f = ProjectCheckFields{}; },
         {"Homepage Ordner wurde nicht angegeben!", "Server Adresse : fehlt", "Server Username fehlt",
          "Server Passwort fehlt"},
         {"Server Adresse : fehlt", "Server Username fehlt", "Server Passwort fehlt"}},
        {"proxy without address and password",
         [](ProjectCheckFields &f) { f.connectionType = ConnectionKind::Proxy; },
         {"Proxy/Socks Adresse fehlt", "Proxy Passwort fehlt"}, {"Proxy/Socks Adresse fehlt"}},
        {"old proxy type counts as proxy",
         [](ProjectCheckFields &f) { f.connectionType = ConnectionKind::ProxyOld; f.proxy = QStringLiteral("p"); },
         {"Proxy Passwort fehlt"}, {}},
        {"socks 4 needs a user",
         [](ProjectCheckFields &f) { f.connectionType = ConnectionKind::Socks4; f.proxy = QStringLiteral("s"); },
         {"Socks Username fehlt"}, {"Socks Username fehlt"}},
        {"socks 4a needs a user, not a password",
         [](ProjectCheckFields &f) { f.connectionType = ConnectionKind::Socks4A; f.proxy = QStringLiteral("s"); },
         {"Socks Username fehlt"}, {"Socks Username fehlt"}},
        {"socks 5 needs user and password",
         [](ProjectCheckFields &f) { f.connectionType = ConnectionKind::Socks5; },
         {"Proxy/Socks Adresse fehlt", "Socks Username fehlt", "Socks Passwort fehlt"},
         {"Proxy/Socks Adresse fehlt", "Socks Username fehlt", "Socks Passwort fehlt"}},
        {"socks 5 without login needs only the address",
         [](ProjectCheckFields &f) { f.connectionType = ConnectionKind::Socks5NoAuth; },
         {"Proxy/Socks Adresse fehlt"}, {"Proxy/Socks Adresse fehlt"}},
        {"active port range reversed",
         [](ProjectCheckFields &f) { f.connectionType = ConnectionKind::Direct; f.portStart = 5000; f.portEnd = 4000; },
         {"Port Range : Endwert kleiner als Startwert!"}, {"Port Range : Endwert kleiner als Startwert!"}},
        {"passive ignores the port range",
         [](ProjectCheckFields &f) { f.portStart = 5000; f.portEnd = 4000; }, {}, {}},
        {"sftp logs in without a password (key file or agent)",
         [](ProjectCheckFields &f) { f.protocol = ServerProtocol::Sftp; f.password.clear(); }, {}, {}},
        {"sftp ignores the ftp proxy and the port range",
         [](ProjectCheckFields &f) {
             f.protocol = ServerProtocol::Sftp;
             f.connectionType = ConnectionKind::Proxy;
             f.portStart = 5000;
             f.portEnd = 4000;
         },
         {}, {}},
        {"sftp still checks the socks fields",
         [](ProjectCheckFields &f) { f.protocol = ServerProtocol::Sftp; f.connectionType = ConnectionKind::Socks5; },
         {"Proxy/Socks Adresse fehlt", "Socks Username fehlt", "Socks Passwort fehlt"},
         {"Proxy/Socks Adresse fehlt", "Socks Username fehlt", "Socks Passwort fehlt"}},
    };

    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectCheckFields fields = completeFields(m_root.path());
        c.change(fields);
        EXPECT_EQ(checkProjectFields(fields).findings, c.projectFindings);
        EXPECT_EQ(checkConnectionFields(fields).findings, c.connectionFindings);
    }
}

TEST(ProjectCheckReportText, HeadingFindingsAndCountLine)
{
    ProjectCheckFields fields;
    fields.host = QStringLiteral("ftp.example.org");
    fields.password = QStringLiteral("x");
    const ProjectCheckReport project = checkProjectFields(fields);
    EXPECT_FALSE(project.ok());
    EXPECT_EQ(project.text,
              QStringLiteral("Es wird nur geprüft ob die notwendigen Angaben vorhanden sind! Die Gültigkeit von "
                             "Adressen, Namen oder Passworten kann nur durch einen Verbindungstest geprüft werden."
                             "\r\rHomepage Ordner wurde nicht angegeben!\rServer Username fehlt\r2 Fehler gefunden"));

    fields.user = QStringLiteral("web");
    const ProjectCheckReport connection = checkConnectionFields(fields);
    EXPECT_TRUE(connection.ok());
    EXPECT_EQ(connection.text, QStringLiteral("Verbindungstest nicht möglich wegen falscher / fehlender Angabe!"
                                              "\r\rKeine Fehler gefunden"));
}

} // namespace
