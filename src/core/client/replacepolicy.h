#pragma once

#include "core/client/overwritequestion.h"

#include <optional>

namespace loftwing {

class Messages;

// Decides, for one transfer operation (a drop, a folder download, the files of a folder
// comparison), whether a file may be written over a different file of the same name. It asks
// through the messages with the four answers of OverwriteQuestion and remembers "Alle ersetzen"
// and "Alle überspringen" for the rest of the operation; one policy lives as long as one
// operation. Without messages nobody is asked (the command line, unattended runs): every file
// is replaced, as an explicit command means.
class ReplacePolicy
{
public:
    explicit ReplacePolicy(Messages *messages = nullptr);

    // True when the incoming file may replace the existing one: identical files always, different
    // ones by the answer.
    bool mayReplace(const OverwriteQuestion &question);
    // Whether anyone is asked at all.
    bool asks() const { return m_messages != nullptr; }

private:
    Messages *m_messages;
    // "Alle ersetzen" (true) or "Alle überspringen" (false) was answered.
    std::optional<bool> m_forAll;
};

} // namespace loftwing
