#pragma once

#include <QString>
#include <QStringList>

namespace loftwing::projectnames {

// Why a project name cannot be used, as the German message the dialogs show; empty when it can.
// A name is the name of a folder, so besides the nine characters that Windows forbids in file
// names, "." and ".." and control characters are refused too. With checkDuplicates, a name
// that an existing project has (ignoring letter case) is refused.
QString problem(const QString &name, const QStringList &existingNames, bool checkDuplicates);

// "Projekt1", "Projekt2", ...: the first not among the existing names (ignoring case).
QString proposal(const QStringList &existingNames);

} // namespace loftwing::projectnames
