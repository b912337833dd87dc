/*
 * Opens the help: the first of two help files found in the program folder goes to the desktop's
 * URL handler with the topic as fragment; when neither exists, a message says so.
 */
#include "gui/shell/helpfile.h"

#include "core/shell/messages.h"
#include "core/shell/programfolders.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace loftwing {

void openHelpTopic(Messages &messages, const QString &topic)
{
    for (const QString &name : {QStringLiteral("Loftwing.html"), QStringLiteral("help/index.html")}) {
        const QString file = ProgramFolders::ProgramFolder(name);
        if (QFileInfo::exists(file)) {
            QUrl url = QUrl::fromLocalFile(file);
            // An empty topic opens the file at its start.
            if (!topic.isEmpty())
                url.setFragment(topic);
            QDesktopServices::openUrl(url);
            return;
        }
    }
    messages.MsgOk(QStringLiteral("Die Hilfe Datei wurde nicht gefunden"), 5);
}

} // namespace loftwing
