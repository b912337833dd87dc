// The connection test of a project (log in with its settings, SYST, QUIT) and the trust of a
// server certificate that cannot be verified.
#include "cli/clitextprompt.h"
#include "cli/commandline.h"
#include "cli/context.h"
#include "cli/output.h"
#include "core/base/programfolders.h"
#include "core/ftp/ftpclient.h"
#include "core/ftp/ftptls.h"
#include "core/sftp/sftpclient.h"
#include "core/projects/projectstore.h"
#include "core/projects/trustedcertificates.h"
#include "core/transfer/serversession.h"
#include "core/transfer/sessiondisplay.h"
#include "core/workspace/projectloader.h"
#include "core/workspace/sessionassembly.h"

#include <QLocale>

namespace loftwing::cli {

namespace {

void printCertificate(const ftp::CertificateInfo &certificate)
{
    const QLocale locale;
    out() << "Ausgestellt für : " << certificate.subject << Qt::endl;
    out() << "Ausgestellt von : " << certificate.issuer << Qt::endl;
    out() << "Gültig          : " << locale.toString(certificate.validFrom, QLocale::ShortFormat) << " bis "
          << locale.toString(certificate.validTo, QLocale::ShortFormat) << Qt::endl;
    out() << "SHA-256         : " << certificate.sha256Fingerprint << Qt::endl;
    for (const QString &problem : certificate.problems)
        out() << "Nicht geprüft   : " << problem << Qt::endl;
}

// Asks the question on the terminal and reads "j" or "ja" as yes; with --yes the answer is yes
// without reading.
bool answeredYes(const char *question, bool assumeYes)
{
    out() << question << Qt::flush;
    if (assumeYes) {
        out() << "j (--yes)" << Qt::endl;
        return true;
    }
    const QString answer = readSecretLine().trimmed().toLower();
    return answer == QLatin1String("j") || answer == QLatin1String("ja");
}

// Shows a certificate that failed verification and asks on the terminal whether to trust it;
// with --yes the answer is yes without asking.
class TerminalCertificateTrust : public ftp::CertificateTrust
{
public:
    explicit TerminalCertificateTrust(bool assumeYes) : m_assumeYes(assumeYes) {}

    bool trustCertificate(const ftp::CertificateInfo &certificate) override
    {
        m_asked = true;
        m_certificate = certificate;
        printCertificate(certificate);
        m_trusted = answeredYes("Diesem Zertifikat vertrauen? (j/n) ", m_assumeYes);
        return m_trusted;
    }

    bool asked() const { return m_asked; }
    bool trusted() const { return m_trusted; }
    const ftp::CertificateInfo &certificate() const { return m_certificate; }

private:
    ftp::CertificateInfo m_certificate;
    bool m_assumeYes;
    bool m_asked = false;
    bool m_trusted = false;
};

// Shows an SFTP server's host key that the known-hosts file does not hold and asks on the
// terminal whether to trust it; with --yes the answer is yes without asking.
class TerminalHostKeyTrust : public sftp::HostKeyTrust
{
public:
    explicit TerminalHostKeyTrust(bool assumeYes) : m_assumeYes(assumeYes) {}

    bool trustHostKey(const sftp::HostKeyInfo &key) override
    {
        m_asked = true;
        out() << "Server          : " << key.host << Qt::endl;
        out() << "Schlüssel       : " << key.keyType << Qt::endl;
        out() << "Fingerabdruck   : " << key.fingerprint << Qt::endl;
        m_trusted = answeredYes("Diesem Schlüssel vertrauen? (j/n) ", m_assumeYes);
        return m_trusted;
    }

    bool asked() const { return m_asked; }
    bool trusted() const { return m_trusted; }

private:
    bool m_assumeYes;
    bool m_asked = false;
    bool m_trusted = false;
};

// trust for an SFTP project: the host key goes into the known-hosts file after the question.
int trustHostKey(Context &context, bool assumeYes)
{
    context.echoLog();
    TerminalHostKeyTrust trust(assumeYes);
    CliTextPrompt prompt;
    bool loggedIn = false;
    sftp::HostKeyInfo key;
    sftp::HostKeyStatus status = sftp::HostKeyStatus::Unknown;
    {
        SessionAssembly assembly(context.workspace(), context.messages(), prompt);
        assembly.setHostKeyTrust(&trust);
        assembly.display().setWindowCaption(QStringLiteral("loftwing-cli"));
        assembly.session().connectToServer();
        loggedIn = assembly.session().isLoggedIn() && assembly.session().engine().connected();
        key = assembly.sftpClient().hostKey();
        status = assembly.sftpClient().hostKeyStatus();
        assembly.quit();
    }
    if (!trust.asked()) {
        if (status == sftp::HostKeyStatus::Known && !key.fingerprint.isEmpty()) {
            out() << "Der Schlüssel des Servers ist bereits bekannt: " << key.keyType << ' ' << key.fingerprint
                  << Qt::endl;
            return loggedIn ? exitcode::Success : exitcode::NoConnection;
        }
        err() << "trust: der Schlüssel des Servers wurde nicht übernommen" << Qt::endl;
        return key.fingerprint.isEmpty() ? exitcode::NoConnection : exitcode::Failed;
    }
    if (!trust.trusted()) {
        err() << "trust: dem Schlüssel wird nicht vertraut; nichts gespeichert" << Qt::endl;
        return exitcode::Failed;
    }
    out() << "Der Schlüssel wurde in " << ProgramFolders::configFolder() << "known_hosts gespeichert." << Qt::endl;
    return loggedIn ? exitcode::Success : exitcode::NoConnection;
}

// Loads the named project into the workspace; false (with the message printed) when there is no
// such project or it cannot be read.
bool loadProject(Context &context, const QString &argument, QString &name)
{
    name = context.existingProject(argument);
    if (name.isEmpty())
        return false;
    ProjectLoader loader(context.workspace(), context.messages());
    return loader.loadProjectSettings(name);
}

int connectCommand(Context &context, const QStringList &arguments)
{
    if (arguments.size() != 1) {
        err() << "connect: genau ein Projektname erwartet" << Qt::endl;
        return exitcode::Usage;
    }
    QString name;
    if (!loadProject(context, arguments.first(), name))
        return exitcode::ProjectUnavailable;
    Workspace &workspace = context.workspace();

    context.echoLog();
    CliTextPrompt prompt;
    SessionAssembly assembly(workspace, context.messages(), prompt);
    ServerSession &session = assembly.session();
    ftp::FtpClient &client = assembly.client();
    assembly.display().setWindowCaption(QStringLiteral("loftwing-cli"));

    session.connectToServer();
    if (!session.isLoggedIn() || !session.engine().connected()) {
        assembly.dropConnection();
        return exitcode::NoConnection;
    }
    if (session.speaksFtp())
        session.runRequest([&client] { return client.system().ok(); });
    assembly.quit();
    return exitcode::Success;
}

int trustCommand(Context &context, const QStringList &arguments)
{
    QStringList names = arguments;
    const bool assumeYes = names.removeAll(QStringLiteral("--yes")) > 0;
    if (names.size() != 1 || names.first().startsWith(u'-')) {
        err() << "trust: genau ein Projektname erwartet, dazu wahlweise --yes" << Qt::endl;
        return exitcode::Usage;
    }
    QString name;
    if (!loadProject(context, names.first(), name))
        return exitcode::ProjectUnavailable;
    Workspace &workspace = context.workspace();
    if (workspace.project().config.protocol == ServerProtocol::Sftp)
        return trustHostKey(context, assumeYes);
    if (workspace.project().config.sslType == 0) {
        err() << "trust: das Projekt " << name << " verwendet kein SSL; es gibt kein Zertifikat zu prüfen" << Qt::endl;
        return exitcode::Failed;
    }

    context.echoLog();
    TerminalCertificateTrust trust(assumeYes);
    CliTextPrompt prompt;
    bool loggedIn = false;
    ftp::CertificateInfo serverCertificate;
    {
        SessionAssembly assembly(workspace, context.messages(), prompt);
        assembly.setCertificateTrust(&trust);
        assembly.display().setWindowCaption(QStringLiteral("loftwing-cli"));
        assembly.session().connectToServer();
        loggedIn = assembly.session().isLoggedIn() && assembly.client().connected();
        serverCertificate = assembly.client().peerCertificate();
        assembly.quit();
    }

    if (!trust.asked()) {
        if (!serverCertificate.sha256Fingerprint.isEmpty() && loggedIn) {
            out() << "Das Zertifikat des Servers ist bereits vertrauenswürdig:" << Qt::endl;
            printCertificate(serverCertificate);
            return exitcode::Success;
        }
        err() << "trust: keine SSL-Verbindung zum Server zustande gekommen" << Qt::endl;
        return exitcode::NoConnection;
    }
    if (!trust.trusted()) {
        err() << "trust: dem Zertifikat wird nicht vertraut; nichts gespeichert" << Qt::endl;
        return exitcode::Failed;
    }

    // The session stores the fingerprint with the project; make sure it arrived there.
    const ProjectContainer::ReadResult stored = ProjectStore(context.settings()).readSettingsContainer(name);
    const QStringList trusted = trustedcertificates::read(ProjectSettings::fromBytes(stored.data));
    if (stored.status != ProjectContainer::Status::Ok
        || !ftp::fingerprintListed(trusted, trust.certificate().sha256Fingerprint)) {
        err() << "trust: der Fingerabdruck konnte nicht im Projekt " << name << " gespeichert werden" << Qt::endl;
        return exitcode::Failed;
    }
    out() << "Der Fingerabdruck wurde im Projekt " << name << " gespeichert." << Qt::endl;
    return loggedIn ? exitcode::Success : exitcode::NoConnection;
}

} // namespace

QList<Command> connectCommands()
{
    return {
        {"connect", "connect NAME",
         "Verbindungstest mit den Einstellungen des Projekts: anmelden, SYST, QUIT; zeigt das Protokoll",
         connectCommand},
        {"trust", "trust NAME [--yes]",
         "Zeigt das Zertifikat (SFTP: den Schlüssel) des Servers und vertraut ihm für das Projekt (nach Rückfrage, mit --yes ohne)",
         trustCommand},
    };
}

} // namespace loftwing::cli
