#pragma once

#include <QString>

namespace loftwing {

class Messages;
class ProjectLock;
class Workspace;

// Loads a project into the workspace (settings, then file list), saves its file list, and
// switches from one project to another. Failures are told to the user through the messages.
class ProjectLoader
{
public:
    ProjectLoader(Workspace &workspace, Messages &messages);

    // Whether loading writes the project as the one to load at the next start (it does unless
    // told otherwise). A look that must leave the settings as they are turns it off.
    void setRemembersLastProject(bool remembers) { m_remembersLastProject = remembers; }

    // Loads the settings of the named project. On failure no project is current afterwards.
    // Writes the name (empty after a failure) as the project to load at the next start, unless
    // setRemembersLastProject(false) was called.
    bool loadProjectSettings(const QString &name);
    // Loads the named project's settings and file list. checkAfterLoading asks for the list
    // update once the list is there (if the project wants it).
    void loadFileList(const QString &name, bool checkAfterLoading);
    // Saves the file list of the current project, and the content digests beside it. False when
    // the list could not be written (digests that cannot be written are only logged).
    bool saveFileList();
    // The same under the project's lock that the caller took before its work: no other process
    // loads or saves the project between that work and the save.
    bool saveFileList(const ProjectLock &heldLock);
    // Saves the current list if it changed, then loads the named project. Nothing happens when
    // the name is the current project's.
    void switchProject(const QString &name, bool clientMode);

private:
    void clearProject();
    // The content digests beside the list: read after the list, written after it.
    void loadContentDigests(const QString &name);
    void saveContentDigests(const QString &name);

    Workspace &m_workspace;
    Messages &m_messages;
    bool m_changing = false;
    bool m_remembersLastProject = true;
};

} // namespace loftwing
