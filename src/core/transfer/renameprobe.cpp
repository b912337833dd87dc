#include "core/transfer/renameprobe.h"

#include "core/remote/partialupload.h"
#include "core/remote/remoteserver.h"

#include <QTemporaryFile>

namespace loftwing {

RenameProbe::RenameProbe(RemoteServer &server) : m_server(server)
{
}

RenameMode RenameProbe::run(const QString &folder)
{
    QTemporaryFile empty;
    if (!empty.open())
        return RenameMode::Unknown;
    empty.close();
    const QString moved = partialupload::temporaryPath(folder + QStringLiteral("loftwing-probe-1"));
    const QString target = partialupload::temporaryPath(folder + QStringLiteral("loftwing-probe-2"));
    if (!m_server.upload(moved, empty.fileName()).ok())
        return RenameMode::Unknown;
    if (!m_server.upload(target, empty.fileName()).ok()) {
        m_server.deleteFile(moved);
        return RenameMode::Unknown;
    }
    RenameMode mode = RenameMode::Replace;
    bool targetThere = true;
    if (!m_server.rename(moved, target).ok()) {
        targetThere = !m_server.deleteFile(target).ok();
        mode = !targetThere && m_server.rename(moved, target).ok() ? RenameMode::DeleteThenRename : RenameMode::Direct;
    }
    if (!m_server.isConnected())
        return RenameMode::Unknown;
    if (mode == RenameMode::Direct)
        m_server.deleteFile(moved);
    if (targetThere || mode != RenameMode::Direct)
        m_server.deleteFile(target);
    return mode;
}

QString renameModeLine(RenameMode mode)
{
    switch (mode) {
    case RenameMode::Replace:
        return QStringLiteral("+ Der Server ersetzt Dateien beim Umbenennen: jede Datei geht zuerst unter einen "
                              "vorläufigen Namen und ersetzt die alte erst, wenn sie vollständig ist.");
    case RenameMode::DeleteThenRename:
        return QStringLiteral("+ Der Server ersetzt beim Umbenennen keine Dateien: jede Datei geht zuerst unter einen "
                              "vorläufigen Namen, die alte wird erst unmittelbar vor dem Umbenennen gelöscht.");
    case RenameMode::Direct:
        return QStringLiteral("! Der Server erlaubt kein Umbenennen: die Dateien gehen direkt unter ihren Namen, ein "
                              "abgebrochener Upload kann eine unvollständige Datei hinterlassen.");
    case RenameMode::Unknown:
        break;
    }
    return {};
}

} // namespace loftwing
