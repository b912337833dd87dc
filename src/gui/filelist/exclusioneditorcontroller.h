#pragma once

#include "core/workspace/exclusionupdate.h"

#include <QObject>

class QWidget;

namespace loftwing {

class FileListController;
class MainActions;
class Messages;
class Workspace;

// "Dateien (Ordner) ausschließen ...": opens the exclusion editor for the current project and,
// when it is confirmed, stores the new rules and brings the file list in line with them.
class ExclusionEditorController : public QObject
{
    Q_OBJECT
public:
    // window: the owner of the editor.
    ExclusionEditorController(Workspace &workspace, Messages &messages, MainActions &actions,
                              FileListController &fileLists, QWidget *window);

    void openExclusionEditor();

private:
    Workspace &m_workspace;
    Messages &m_messages;
    FileListController &m_fileLists;
    QWidget *m_window;
    ExclusionUpdate m_update;
};

} // namespace loftwing
