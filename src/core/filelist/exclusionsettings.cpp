/*
 * Writes a project's exclusion settings in one normal form, both from the editor's choice and from
 * typed values. store updates the loaded configuration and the settings together. storeTyped
 * resolves the key ignoring case, checks and normalizes the value and writes only the settings,
 * returning a German message instead of writing when the value is unusable. Lists are sorted
 * ignoring case and reduced to one spelling per item before they are joined.
 */
#include "core/filelist/exclusionsettings.h"

#include "core/base/commatext.h"
#include "core/base/pathtext.h"
#include "core/filelist/exclusionnamelist.h"
#include "core/projects/projectconfig.h"
#include "core/projects/projectsettings.h"

#include <QDir>

#include <algorithm>

namespace loftwing::exclusionsettings {

namespace {

const QString kFolders = QStringLiteral("exclude");
const QString kNames = QStringLiteral("ExcludeName");
const QString kNoRootFiles = QStringLiteral("NoRootFile");

QStringList sortedWithoutDuplicates(QStringList items)
{
    // The stable sort keeps the first-given spelling among items equal ignoring case, and unique
    // keeps that one.
    std::stable_sort(items.begin(), items.end(), [](const QString &left, const QString &right) {
        return left.compare(right, Qt::CaseInsensitive) < 0;
    });
    items.erase(std::unique(items.begin(), items.end(),
                            [](const QString &left, const QString &right) {
                                return left.compare(right, Qt::CaseInsensitive) == 0;
                            }),
                items.end());
    return items;
}

// A folder as the rules hold it: clean, with a trailing "/".
QString folderForm(const QString &path)
{
    // cleanPath removes "." and ".." segments and doubled slashes, so "/site/a/../b" becomes
    // "/site/b/".
    return pathtext::addTrailingSlash(QDir::cleanPath(path));
}

// The folders of a typed value as full paths with a trailing "/"; a problem when one cannot be.
QString typedFolders(const QString &value, const QString &rootFolder, QStringList &folders)
{
    for (const QString &item : ExclusionNameList::splitInput(value)) {
        // An item starting with "/" is taken as a full path and not checked against the root
        // folder.
        if (item.startsWith(QLatin1Char('/'))) {
            folders.append(folderForm(item));
            continue;
        }
        if (rootFolder.isEmpty())
            return QStringLiteral("exclude: %1 ist kein voller Pfad, und das Projekt hat keinen Stammordner").arg(item);
        const QString root = folderForm(rootFolder);
        // Relative items are resolved under the cleaned root: with root "/site/" the item
        // "img/../css" gives "/site/css/", while "../x" leaves the root and "." gives the root
        // itself, both refused.
        const QString folder = folderForm(root + item);
        if (!folder.startsWith(root) || folder == root)
            return QStringLiteral("exclude: %1 liegt nicht unter dem Stammordner").arg(item);
        folders.append(folder);
    }
    // The first failing item stops the loop, and the caller then writes nothing.
    return {};
}

} // namespace

QString keyOf(const QString &key)
{
    // Returning the canonical spelling lets callers compare with the constants directly.
    for (const QString &known : {kFolders, kNames, kNoRootFiles}) {
        if (key.compare(known, Qt::CaseInsensitive) == 0)
            return known;
    }
    return {};
}

void store(ProjectSettings &settings, ProjectConfig &config, const QStringList &folders, const QStringList &names,
           bool noRootFiles)
{
    config.noRootFiles = noRootFiles;
    config.excludedFolders = sortedWithoutDuplicates(folders);
    config.excludedNames = sortedWithoutDuplicates(names);
    settings.setString(kFolders, commatext::join(config.excludedFolders));
    settings.setString(kNames, commatext::join(config.excludedNames));
    settings.setBool(kNoRootFiles, noRootFiles);
}

QString storeTyped(ProjectSettings &settings, const QString &key, const QString &value)
{
    const QString known = keyOf(key);
    // Only the four listed spellings are accepted, after trimming and lowering: " TRUE " counts as
    // true, "yes" is refused.
    if (known == kNoRootFiles) {
        const QString lower = value.trimmed().toLower();
        if (lower != QLatin1String("true") && lower != QLatin1String("false") && lower != QLatin1String("1")
            && lower != QLatin1String("0"))
            return QStringLiteral("%1: erlaubt sind true und false").arg(kNoRootFiles);
        settings.setBool(kNoRootFiles, lower == QLatin1String("true") || lower == QLatin1String("1"));
        return {};
    }
    if (known == kNames) {
        settings.setString(kNames, commatext::join(sortedWithoutDuplicates(ExclusionNameList::splitInput(value))));
        // The older key would otherwise win when the project is read.
        settings.remove(QStringLiteral("ExcludeN"));
        return {};
    }
    // Any other key, including an unknown one for which keyOf returns empty, is handled as the
    // folder key.
    QStringList folders;
    // The root folder comes from the stored "root" setting, so relative folders resolve against
    // the project's own root.
    const QString problem = typedFolders(value, settings.value(QStringLiteral("root")), folders);
    if (!problem.isEmpty())
        return problem;
    settings.setString(kFolders, commatext::join(sortedWithoutDuplicates(folders)));
    return {};
}

} // namespace loftwing::exclusionsettings
