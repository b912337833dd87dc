#pragma once

#include "core/filelist/fileentry.h"

#include <QIcon>

namespace loftwing {

// The small pictures that show an entry's state in front of its name.
QIcon stateIcon(EntryState state);

} // namespace loftwing
