#pragma once

#include <QIcon>

namespace loftwing {

// The program's icon, drawn at the sizes window managers and tray areas ask for.
QIcon applicationIcon();

} // namespace loftwing
