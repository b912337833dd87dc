#pragma once

#include <QObject>

class QWidget;

namespace loftwing {

class MainActions;
class Messages;
class Workspace;

// "Protokolle" > "verwalten ...": shows the log manager for the current project, opens the log
// chosen there and shows the manager again, until it is closed without a choice.
class LogFilesController : public QObject
{
    Q_OBJECT
public:
    LogFilesController(Workspace &workspace, Messages &messages, MainActions &actions, QWidget &window);

    void manageLogFiles();

private:
    Workspace &m_workspace;
    Messages &m_messages;
    MainActions &m_actions;
    QWidget &m_window;
};

} // namespace loftwing
