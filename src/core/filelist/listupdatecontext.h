#pragma once

namespace loftwing {

class BusyState;
class ContentDigests;
class FileList;
class ListPresentation;
class RunControl;
class StatusDisplay;
struct LoadedProject;

// What the new-file search and the change check work on and report to: the file list and how
// it is shown, the project whose root folder and rules they follow, the run control that stops
// them, the busy state they hold while they run, the display of their status and progress, and
// the content digests of what was sent.
struct ListUpdateContext
{
    FileList &list;
    ListPresentation &presentation;
    const LoadedProject &project;
    RunControl &runControl;
    BusyState &busy;
    StatusDisplay &status;
    ContentDigests &digests;
};

} // namespace loftwing
