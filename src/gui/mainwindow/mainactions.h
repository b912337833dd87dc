#pragma once

#include "core/base/actiongate.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QWidget;

namespace loftwing {

class Workspace;

// Every action and menu command of the main window, created from one table with its name,
// caption, keys and tag. Before a handler runs, the action's tag is checked against the window
// mode and the busy state; a refused action does nothing. An action whose handler has not been
// given stays disabled.
class MainActions : public QObject
{
    Q_OBJECT
public:
    MainActions(Workspace &workspace, QWidget *window);

    // The action of that name; asserts that it exists.
    QAction *action(const QString &name) const;
    ActionTag tag(const QString &name) const;
    QList<QAction *> all() const;

    // Gives the action its handler and enables it.
    void setHandler(const QString &name, std::function<void()> handler);
    bool hasHandler(const QString &name) const;
    // Enables the action when the condition holds and it has a handler.
    void setEnabledWhen(const QString &name, bool condition);

    // Runs the action's handler if its tag allows it now. Returns false when refused.
    bool execute(const QString &name);

signals:
    // After any handler has run (the window refreshes its action states).
    void executed(const QString &name);

private:
    struct Entry
    {
        QAction *action = nullptr;
        ActionTag tag = ActionTag::Always;
        std::function<void()> handler;
    };

    Workspace &m_workspace;
    QHash<QString, Entry> m_entries;
    QList<QAction *> m_order;
};

} // namespace loftwing
