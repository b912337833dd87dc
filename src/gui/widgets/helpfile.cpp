/*
 * Finds the help page among fixed candidate files and opens it at a topic anchor, trying the
 * desktop browser before the program's own help window.
 */
#include "gui/widgets/helpfile.h"

#include "core/base/messages.h"
#include "core/base/programfolders.h"
#include "gui/widgets/helpwindow.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace loftwing {

QUrl helpUrl(const QString &topic)
{
    // Checked in this order and the first existing regular file wins, so a copy in the program
    // folder is preferred to the installed one.
    const QStringList candidates{
        ProgramFolders::programFolder(QStringLiteral("Loftwing.html")),
        ProgramFolders::programFolder(QStringLiteral("help/index.html")),
        ProgramFolders::installedDataFolder(QStringLiteral("help/index.html")),
    };
    for (const QString &file : candidates) {
        // isFile also rejects a folder that happens to carry one of these names.
        if (file.isEmpty() || !QFileInfo(file).isFile())
            continue;
        QUrl url = QUrl::fromLocalFile(file);
        // Without a topic the URL has no fragment and the page opens at its start.
        if (!topic.isEmpty())
            url.setFragment(topic);
        return url;
    }
    return {};
}

void openHelpTopic(Messages &messages, const QString &topic)
{
    const QUrl url = helpUrl(topic);
    if (url.isEmpty())
        messages.showInformation(QStringLiteral("Die Hilfe Datei wurde nicht gefunden"), 5);
    else if (!QDesktopServices::openUrl(url))
        HelpWindow::showPage(url); // no browser could be started
}

} // namespace loftwing
