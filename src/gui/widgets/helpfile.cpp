#include "gui/widgets/helpfile.h"

#include "core/base/messages.h"
#include "core/base/programfolders.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace loftwing {

void openHelpTopic(Messages &messages, const QString &topic)
{
    for (const QString &name : {QStringLiteral("Loftwing.html"), QStringLiteral("help/index.html")}) {
        const QString file = ProgramFolders::programFolder(name);
        if (QFileInfo::exists(file)) {
            QUrl url = QUrl::fromLocalFile(file);
            if (!topic.isEmpty())
                url.setFragment(topic);
            QDesktopServices::openUrl(url);
            return;
        }
    }
    messages.showInformation(QStringLiteral("Die Hilfe Datei wurde nicht gefunden"), 5);
}

} // namespace loftwing
