#pragma once

#include <QIcon>
#include <QImage>

namespace loftwing {

// The program's icon, drawn at the sizes window managers and tray areas ask for.
QIcon applicationIcon();

// The icon drawn at one size (width and height in pixels); needs no application object.
QImage applicationIconImage(int size);

} // namespace loftwing
