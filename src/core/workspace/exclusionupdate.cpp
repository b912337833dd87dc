#include "core/workspace/exclusionupdate.h"

#include "core/base/messages.h"
#include "core/filelist/exclusioncheck.h"
#include "core/filelist/exclusionrules.h"
#include "core/filelist/exclusionsettings.h"
#include "core/filelist/newfilesearch.h"
#include "core/projects/projectlock.h"
#include "core/projects/projectstore.h"
#include "core/workspace/workspace.h"

#include <QDir>


namespace loftwing {

namespace {

const QString kRulesChanged = QStringLiteral("Die Ausschlussliste wurde verändert.\r");

} // namespace

ExclusionUpdate::ExclusionUpdate(Workspace &workspace, Messages &messages) : m_workspace(workspace), m_messages(messages)
{
}

QString ExclusionUpdate::editorRootFolder() const
{
    const LoadedProject &project = m_workspace.project();
    if (!project.rootFolder.isEmpty())
        return project.rootFolder;
    const QString stored = project.config.root;
    if (stored.isEmpty())
        return {};
    const QString cleaned = QDir::cleanPath(stored);
    return cleaned.endsWith(QLatin1Char('/')) ? cleaned : cleaned + QLatin1Char('/');
}

ExclusionChoice ExclusionUpdate::current() const
{
    const ProjectConfig &config = m_workspace.project().config;
    return {config.excludedFolders, config.excludedNames, config.noRootFiles};
}

bool ExclusionUpdate::store(const ExclusionChoice &choice)
{
    LoadedProject &project = m_workspace.project();
    exclusionsettings::store(project.settings, project.config, choice.folders, choice.names, choice.noRootFiles);

    const ProjectLock lock(project.name);
    if (!lock.isLocked()) {
        m_messages.showWarning(lock.busyMessage() + QStringLiteral("\nDie Ausschlussliste wurde nicht gespeichert."));
        return false;
    }
    if (!project.keyringProblem.isEmpty()) {
        m_messages.showWarning(project.keyringProblem + QStringLiteral("\nDie Ausschlussliste wurde nicht gespeichert."));
        return false;
    }
    QString error;
    if (!ProjectStore(m_workspace.settings()).writeSettings(project.name, project.settings, &error)) {
        m_messages.showWarning(QStringLiteral("Die Projektdatei ") + project.name
                            + QStringLiteral(" konnte nicht gespeichert werden:\n") + error);
        return false;
    }
    return true;
}

bool ExclusionUpdate::confirmed(const QString &question)
{
    if (m_workspace.project().config.checkAfterLoading)
        return true;
    return m_messages.showBox(kRulesChanged + question, MessageKind::Confirmation,
                                MessageButton::Yes | MessageButton::No)
           == MessageResult::Yes;
}

void ExclusionUpdate::followUp(ExclusionCheck &check, NewFileSearch &search)
{
    if (!m_workspace.fileList().isEmpty() && confirmed(QStringLiteral("Soll die Dateiliste jetzt geprüft werden ?")))
        check.removeExcludedEntries(true);

    const ProjectConfig &config = m_workspace.project().config;
    const ExclusionRules rules(config.excludedFolders, config.excludedNames, config.noRootFiles);
    if (!rules.folderExcluded(editorRootFolder())
        && confirmed(QStringLiteral("Sollen neue Ordner und Dateien jetzt gesucht werden ?")))
        search.searchNewFiles(true);
}

} // namespace loftwing
