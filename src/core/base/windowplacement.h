#pragma once

#include <QRect>
#include <QString>

namespace loftwing {

class SettingsStore;

// Where a window stood when it was closed: "Left", "Top", "Width", "Height" and a one-byte
// "WindowState" under a settings key.
struct WindowPlacement
{
    enum State : quint8 { Normal = 0, Minimized = 1, Maximized = 2 };

    State state = Normal;
    // Empty when the window keeps its designed bounds (it was maximised).
    QRect bounds;

    // Reads the placement. A missing key gives the window at 10, 10 with its designed size; a
    // maximised window restores no bounds; a negative top becomes 0.
    static WindowPlacement read(const SettingsStore &store, const QString &key, QSize designedSize);
    // Writes bounds and state; the key is created when missing.
    static bool write(SettingsStore &store, const QString &key, State state, const QRect &normalBounds);
};

} // namespace loftwing
