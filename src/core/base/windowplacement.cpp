/*
 * Reads and writes a window's position, size and state under one settings key. Left, top, width
 * and height are stored as 32-bit integers and read back as signed; the state is a single binary
 * byte. write puts its five values in one Batch so the file is rewritten once.
 */
#include "core/base/windowplacement.h"

#include "core/base/settingsstore.h"

#include <algorithm>

namespace loftwing {

namespace {
const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kWindowState = QStringLiteral("WindowState");

// Integers are stored as 32-bit words; a window left of the primary screen has a negative left.
int readSigned(const SettingsStore &store, const QString &key, const QString &name, int fallback)
{
    // The fallback goes in as its 32-bit word, so -5 passes as 4294967291 and the cast below turns
    // it, like any stored word, back into -5.
    const qint64 word = store.readInteger(key, name, static_cast<quint32>(fallback));
    return static_cast<qint32>(static_cast<quint32>(word));
}
} // namespace

WindowPlacement WindowPlacement::read(const SettingsStore &store, const QString &key, QSize designedSize)
{
    WindowPlacement placement;
    // No key yet: the designed size at 10, 10 with the state the struct starts with.
    if (!store.keyExists(key)) {
        placement.bounds = QRect(QPoint(10, 10), designedSize);
        return placement;
    }
    const QByteArray stateByte = store.readBinary(key, kWindowState);
    // A missing byte or one above Maximized leaves the starting state.
    if (!stateByte.isEmpty() && static_cast<quint8>(stateByte.at(0)) <= Maximized)
        placement.state = static_cast<State>(stateByte.at(0));
    // A maximized window returns without reading the stored bounds; bounds stay as constructed.
    if (placement.state == Maximized)
        return placement;

    const int left = readSigned(store, key, kLeft, 10);
    // A negative top is raised to 0, while a negative left is kept.
    const int top = std::max(0, readSigned(store, key, kTop, 10));
    const int width = readSigned(store, key, kWidth, designedSize.width());
    const int height = readSigned(store, key, kHeight, designedSize.height());
    placement.bounds = QRect(left, top, width, height);
    return placement;
}

bool WindowPlacement::write(SettingsStore &store, const QString &key, State state, const QRect &normalBounds)
{
    SettingsStore::Batch batch(store);
    // After the first failure the later writes are skipped, but changes already made still reach
    // the file when the Batch ends.
    bool ok = store.createKey(key);
    ok = ok && store.writeInteger(key, kLeft, static_cast<quint32>(normalBounds.left()));
    ok = ok && store.writeInteger(key, kTop, static_cast<quint32>(normalBounds.top()));
    ok = ok && store.writeInteger(key, kWidth, static_cast<quint32>(normalBounds.width()));
    ok = ok && store.writeInteger(key, kHeight, static_cast<quint32>(normalBounds.height()));
    ok = ok && store.writeBinary(key, kWindowState, QByteArray(1, static_cast<char>(state)));
    return ok;
}

} // namespace loftwing
