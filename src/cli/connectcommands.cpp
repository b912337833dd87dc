// The connection test of a project: log in with its settings, SYST, QUIT.
#include "cli/commandline.h"
#include "cli/context.h"
#include "cli/output.h"
#include "core/ftp/ftpclient.h"
#include "core/projects/projectloader.h"
#include "core/shell/textprompt.h"
#include "core/transfer/ftpsession.h"

namespace loftwing::cli {

namespace {

// loftwing-cli never asks for a password: it must be stored in the project.
class CliTextPrompt : public TextPrompt
{
public:
    bool askText(const QString &caption, const QString &, bool, QString &) override
    {
        err() << caption << QStringLiteral(": loftwing-cli fragt nicht nach; mit \"set NAME --password-stdin\" speichern")
              << Qt::endl;
        return false;
    }
};

int connectCommand(Context &context, const QStringList &arguments)
{
    if (arguments.size() != 1) {
        err() << "connect: genau ein Projektname erwartet" << Qt::endl;
        return exitcode::Usage;
    }
    const QString name = context.existingProject(arguments.first());
    if (name.isEmpty())
        return exitcode::ProjectUnavailable;

    Workspace &workspace = context.workspace();
    ProjectLoader loader(workspace, context.messages());
    if (!loader.ReadAccData(name))
        return exitcode::ProjectUnavailable;

    context.echoLog();
    ftp::FtpClient client;
    client.setWaitContext(&workspace.abortFlag(), workspace.waitHook());
    CliTextPrompt prompt;
    FtpSession session(workspace, context.messages(), client, prompt);
    session.windowCaption = QStringLiteral("loftwing-cli");
    session.takeProjectSettings();

    session.AConnectToServerExecute();
    if (!session.LoggedIn || !client.connected()) {
        if (client.connected())
            client.abort();
        return exitcode::NoConnection;
    }
    session.ExecuteCmd([&client] { return client.syst(); });
    client.quit();
    if (client.connected())
        client.abort();
    return exitcode::Success;
}

} // namespace

QList<Command> connectCommands()
{
    return {
        {"connect", "connect NAME",
         "Verbindungstest mit den Einstellungen des Projekts: anmelden, SYST, QUIT; zeigt das Protokoll",
         connectCommand},
    };
}

} // namespace loftwing::cli
