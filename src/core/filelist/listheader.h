#pragma once

#include <QString>

namespace loftwing {

// The header over the file list: its caption (shown as a warning in red) and the entry count.
struct ListHeader
{
    QString caption = QStringLiteral("Loftwing ");
    bool warning = false;
    QString rightCaption;
};

} // namespace loftwing
