#pragma once

namespace loftwing {

class Messages;
class Workspace;

// Finds entries that the project's exclusion rules would leave out now and offers to remove
// them from the list (nothing is deleted on disk or on the server).
class ExclusionCheck
{
public:
    ExclusionCheck(Workspace &workspace, Messages &messages);

    // fromEditor: run after the exclusion editor closed; then finding nothing is not reported.
    // Returns the number of entries removed.
    int removeExcludedEntries(bool fromEditor);

private:
    Workspace &m_workspace;
    Messages &m_messages;
};

} // namespace loftwing
