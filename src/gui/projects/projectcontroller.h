#pragma once

#include "core/workspace/projectloader.h"

#include <QObject>

class QComboBox;

namespace loftwing {

class FileListView;
class HeaderPanel;
class MainActions;
class Messages;
class Workspace;

// Connects the project list, the file list header and the save commands of the main window to
// the core: picking a project loads it, the header shows the list's state, saving writes the
// list.
class ProjectController : public QObject
{
    Q_OBJECT
public:
    ProjectController(Workspace &workspace, Messages &messages, MainActions &actions, QComboBox &projectList,
                      HeaderPanel &header, FileListView &view, QObject *parent = nullptr);

    ProjectLoader &loader() { return m_loader; }

    // Fills the project list from the project index and selects the project to load at start
    // (the named one when it exists, else the last one, else the first).
    void fillProjectList(const QString &preferred = {});
    // Loads the project selected in the project list, with check-after-loading.
    void loadSelectedProject();
    // Saves the list when it has unsaved changes (before switching projects or closing).
    void saveIfChanged();

signals:
    // The user picked another project; it is loaded right after this.
    void projectChanging();
    // The project picked after projectChanging has been loaded (or failed to load).
    void projectChanged();

private:
    void onProjectPicked(int index);
    void showHeader();
    void saveAll();

    Workspace &m_workspace;
    MainActions &m_actions;
    QComboBox &m_projectList;
    HeaderPanel &m_header;
    FileListView &m_view;
    ProjectLoader m_loader;
};

} // namespace loftwing
