#pragma once

#include <QString>

namespace loftwing {

// Puts the files the program ships (designs, sounds, later editor schemes) into the program
// folder. A folder that already exists is left alone, so that files the user deleted or
// changed are not brought back. The single files of the program folder itself, the sounds, are
// copied whenever they are missing; one that is there is not replaced. The files come from the
// installed data folder (<prefix>/share/loftwing) when there is one, else from the copies built
// into the program.
void installDefaultFiles(const QString &programFolder);

} // namespace loftwing
