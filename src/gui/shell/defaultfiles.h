#pragma once

#include <QString>

namespace loftwing {

// Puts the files the program ships (designs, later sounds and editor schemes) into the program
// folder. A folder that already exists is left alone, so that files the user deleted or
// changed are not brought back.
void installDefaultFiles(const QString &programFolder);

} // namespace loftwing
