#pragma once

namespace loftwing {

class FileList;
class ListPresentation;
class Messages;
class RunControl;
struct LoadedProject;

// Finds entries that the project's exclusion rules would leave out now and offers to remove
// them from the list (nothing is deleted on disk or on the server).
class ExclusionCheck
{
public:
    ExclusionCheck(FileList &list, ListPresentation &presentation, const LoadedProject &project, RunControl &runControl,
                   Messages &messages);

    // fromEditor: run after the exclusion editor closed; then finding nothing is not reported.
    // Returns the number of entries removed.
    int removeExcludedEntries(bool fromEditor);

private:
    FileList &m_list;
    ListPresentation &m_presentation;
    const LoadedProject &m_project;
    RunControl &m_runControl;
    Messages &m_messages;
};

} // namespace loftwing
