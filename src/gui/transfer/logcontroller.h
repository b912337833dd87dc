#pragma once

#include <QObject>

class QSplitter;

namespace loftwing {

class LogPanel;
class MainActions;
class Messages;
class Workspace;

// The log panel's commands: show or hide it (taking a tenth of the window's height), copy and
// clear the log, switch the debug mode; an error line brings a hidden panel back.
class LogController : public QObject
{
    Q_OBJECT
public:
    LogController(Workspace &workspace, Messages &messages, MainActions &actions, LogPanel &panel,
                  QSplitter &splitter, QObject *parent = nullptr);

    // Gives the panel a tenth of the window's height.
    void layoutPanel();

private:
    void toggle();
    void copy();
    void switchDebugMode();

    Workspace &m_workspace;
    Messages &m_messages;
    MainActions &m_actions;
    LogPanel &m_panel;
    QSplitter &m_splitter;
};

} // namespace loftwing
