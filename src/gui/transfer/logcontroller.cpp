/*
 * Binds the log commands in MainActions to the workspace's log buffer and debug mode, and to the
 * log panel inside the main window's splitter. All handlers are set once in the constructor. The
 * panel's state is read with isVisibleTo(parent), so it follows the panel's own visibility even
 * while the main window itself is hidden. A request from the workspace only shows the panel and
 * never hides it.
 */
#include "gui/transfer/logcontroller.h"

#include "core/base/messages.h"
#include "core/workspace/workspace.h"
#include "gui/mainwindow/logpanel.h"
#include "gui/mainwindow/mainactions.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QListView>
#include <QMenu>
#include <QSplitter>

#include <cmath>

namespace loftwing {

LogController::LogController(Workspace &workspace, Messages &messages, MainActions &actions, LogPanel &panel,
                             QSplitter &splitter, QObject *parent)
    : QObject(parent), m_workspace(workspace), m_messages(messages), m_actions(actions), m_panel(panel),
      m_splitter(splitter)
{
    actions.setHandler(QStringLiteral("showLog"), [this] { toggle(); });
    actions.setHandler(QStringLiteral("clearLog"), [this] { m_workspace.logBuffer().clear(); });
    actions.setHandler(QStringLiteral("copyLog"), [this] { copy(); });
    actions.setHandler(QStringLiteral("debugLog"), [this] { switchDebugMode(); });
    // A hidden panel is shown and given its tenth of the height, while a panel that is already
    // visible keeps the size the user gave it.
    connect(&workspace, &Workspace::logPanelRequested, this, [this] {
        if (!m_panel.isVisibleTo(m_panel.parentWidget())) {
            m_panel.show();
            layoutPanel();
        }
    });

    // The log's own menu.
    QListView *view = panel.view();
    // A right click lists the view's actions. The Delete shortcut is widget-scoped, so it clears
    // the log only while the list has focus.
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    QAction *clear = actions.action(QStringLiteral("clearLog"));
    clear->setShortcut(QKeySequence::Delete);
    clear->setShortcutContext(Qt::WidgetShortcut);
    view->addAction(actions.action(QStringLiteral("copyLog")));
    view->addAction(clear);
}

void LogController::layoutPanel()
{
    const int total = m_splitter.height();
    // A 600-pixel splitter gives the log 60 pixels and the rest 540; the tenth is rounded to the
    // nearest pixel.
    const int logHeight = int(std::lround(total * 0.1));
    m_splitter.setSizes({total - logHeight, logHeight});
}

void LogController::toggle()
{
    // After the switch, the showLog tick is set from the panel's actual state, not from the
    // intended one.
    m_panel.setVisible(!m_panel.isVisibleTo(m_panel.parentWidget()));
    if (m_panel.isVisibleTo(m_panel.parentWidget()))
        layoutPanel();
    m_actions.action(QStringLiteral("showLog"))->setChecked(m_panel.isVisibleTo(m_panel.parentWidget()));
}

void LogController::copy()
{
    if (m_workspace.logBuffer().isEmpty())
        return;
    // Lines are joined with CR LF. An empty log leaves the clipboard untouched.
    QApplication::clipboard()->setText(m_workspace.logBuffer().lines().join(QStringLiteral("\r\n")));
}

void LogController::switchDebugMode()
{
    // Debug mode is switched off before the question, so it stays off unless the answer is Yes.
    // The tick then follows debugLinesWanted.
    m_workspace.setDebugMode(false);
    const int answer = m_messages.showBox(
        QStringLiteral("Debug-Modus ist abgeschaltet\r\rIm Debug-Modus wird das Protokoll zur Fehlersuche stark "
                       "erweitert!\r\rDieses Protokoll senden Sie bitte an den Programmierer\r\rSoll das erweiterte "
                       "Protokoll jetzt aktiviert werden ?\r"),
        MessageKind::Confirmation, MessageButton::Yes | MessageButton::No);
    m_workspace.setDebugMode(answer == MessageResult::Yes);
    m_actions.action(QStringLiteral("debugLog"))->setChecked(m_workspace.debugLinesWanted());
}

} // namespace loftwing
