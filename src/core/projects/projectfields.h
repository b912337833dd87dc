#pragma once

#include "core/projects/projectconfig.h"

#include <QString>
#include <QStringList>

namespace loftwing {

class ProjectSettings;

// The keys the project dialogs write, with the value a new project gets and the rule its
// values follow.
namespace projectfields {

// "Parallele Übertragungen": how many connections an upload may use at once. A project stored
// before the setting existed has no key and keeps one connection.
inline constexpr int kMinimumParallelTransfers = 1;
inline constexpr int kMaximumParallelTransfers = 8;
// What a new project gets (the "parallel" row of fields() stores the same).
inline constexpr int kNewProjectParallelTransfers = 4;
// The number of connections a stored value stands for, in the range above.
int parallelTransfers(qint64 stored);

// The port once the protocol is chosen: the other protocol's usual port (21 for FTP, 22 for
// SFTP) becomes the chosen one's; any other port stays.
int portForProtocol(ServerProtocol chosen, int port);

struct Field
{
    const char *key;
    const char *newProjectValue; // what a new project stores; nullptr: not written for a new project
    bool secret;                 // a password: stored protected, entered only on standard input
};

// Every key the project manager writes, in the order it writes them.
const QList<Field> &fields();
// The field of that key ignoring case; nullptr for keys the dialogs do not write.
const Field *field(const QString &key);

// Why a value cannot be stored under the key, in German; empty when it can.
QString problem(const QString &key, const QString &value);
// The value as it is stored: "BandLimit" 1 and 2 become 3; "Protocol" takes "ftp" and "sftp"
// in any letter case and stores 0 and 1.
QString normalised(const QString &key, const QString &value);

// The settings of a new project: every field with its new-project value.
ProjectSettings newProjectSettings();

// What uploads learnt of a server ("RenameMode", how it renames; "PartialUploads", what a cut
// run left there) belongs to that server: when host, port or protocol differ between before and
// after, it is dropped from after and found out anew.
void forgetServerFindingsOnNewServer(const ProjectSettings &before, ProjectSettings &after);

} // namespace projectfields
} // namespace loftwing
