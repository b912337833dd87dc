#pragma once

#include <QString>
#include <QStringList>

namespace loftwing {

class ProjectSettings;
struct ProjectConfig;

// How a project's exclusions are stored: "exclude" (folders, full paths with a trailing "/"),
// "ExcludeName" (file names and patterns) and "NoRootFile" (leave out the files of the root
// folder itself). The exclusion editor and loftwing-cli store them in the same normal form:
// each list sorted ignoring case, each item once.
namespace exclusionsettings {

// "exclude", "ExcludeName" or "NoRootFile" in any letter case; empty for other keys.
QString keyOf(const QString &key);

// The exclusions as a choice stores them, in the settings and in the loaded configuration.
void store(ProjectSettings &settings, ProjectConfig &config, const QStringList &folders, const QStringList &names,
           bool noRootFiles);

// A typed value for one of the keys, as loftwing-cli takes it: folders and names are items
// separated by commas or semicolons (double quotes keep blanks and commas inside an item);
// a folder given without a leading "/" lies below the root folder; "NoRootFile" takes true or
// false. Returns why the value cannot be stored, in German; empty when it was stored.
QString storeTyped(ProjectSettings &settings, const QString &key, const QString &value);

} // namespace exclusionsettings
} // namespace loftwing
