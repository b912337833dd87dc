/*
 * Lists one project's log files of the chosen kind in a table of date, time, size and name, beside
 * a list of all projects, and lets the user open one, delete the marked ones or delete every
 * project's logs. Picking a project or a kind leads through selectProject to refill, and
 * currentFolder turns the current project name into its folder with the supplied projectFolder
 * function. Opening stores the full path in m_chosenFile and accepts, so the caller can show the
 * file and exec the same dialog again. The one-time setup in showEvent makes such repeated shows
 * keep the project, kind and selected row.
 */
#include "gui/tools/logfilesdialog.h"

#include "core/base/messages.h"
#include "core/base/textforms.h"
#include "gui/widgets/helpfile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QShortcut>

namespace loftwing {

namespace {

// The order follows the header labels set in the constructor; NameColumn holds the bare file name
// that opening and deleting join to the project folder.
enum Column { DateColumn, TimeColumn, SizeColumn, NameColumn };

} // namespace

LogFilesDialog::LogFilesDialog(Messages &messages, const QStringList &projects, const QString &currentProject,
                               std::function<QString(const QString &)> projectFolder, QWidget *parent)
    : QDialog(parent), m_messages(messages), m_projects(projects), m_currentProject(currentProject),
      m_projectFolder(std::move(projectFolder))
{
    setObjectName(QStringLiteral("Logdateien"));
    setWindowTitle(QStringLiteral("Verwaltung der Log Dateien"));

    auto *menus = new QMenuBar(this);
    // Each menu bar entry is a plain top-level action, not a submenu, so a click runs its handler
    // directly.
    const auto add = [this, menus](const QString &caption, auto handler) {
        QAction *action = menus->addAction(caption);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    add(QStringLiteral("ftp-Protokoll"), [this] { showKind(logfiles::Kind::Protocol); });
    add(QStringLiteral("Senden-Protokoll"), [this] { showKind(logfiles::Kind::SendList); });
    add(QStringLiteral("In Editor laden"), [this] { chooseFile(); });
    add(QStringLiteral("Markierte löschen"), [this] { deleteMarked(); });
    add(QStringLiteral("Alle löschen"), [this] { deleteAll(); });
    add(QStringLiteral("Beenden"), [this] { reject(); });

    m_projectList = new QListWidget(this);
    m_projectList->setObjectName(QStringLiteral("tvAccounts"));
    m_projectList->setMaximumWidth(200);
    m_logList = new QTreeWidget(this);
    m_logList->setObjectName(QStringLiteral("lvLogFiles"));
    m_logList->setHeaderLabels({QStringLiteral("Datum"), QStringLiteral("Zeit"), QStringLiteral("Größe"),
                                QStringLiteral("Datei")});
    m_logList->setRootIsDecorated(false);
    m_logList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_logList->setToolTip(QStringLiteral("Mit Doppelklick können Sie die Datei in den Editor laden und betrachten."));
    // With ActionsContextMenu the two actions added to the list below form its right-click menu.
    m_logList->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *deleteFiles = new QAction(QStringLiteral("Datei (en) Löschen"), m_logList);
    auto *openFile = new QAction(QStringLiteral("Datei in den Editor laden"), m_logList);
    connect(deleteFiles, &QAction::triggered, this, &LogFilesDialog::deleteMarked);
    connect(openFile, &QAction::triggered, this, &LogFilesDialog::chooseFile);
    m_logList->addActions({deleteFiles, openFile});
    connect(m_logList, &QTreeWidget::itemActivated, this, [this] { chooseFile(); });

    auto *body = new QHBoxLayout;
    body->addWidget(m_projectList);
    body->addWidget(m_logList, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menus);
    layout->addLayout(body);
    resize(720, 420);
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this,
            [this] { openHelpTopic(m_messages, QLatin1String(helptopic::kTroubleshooting)); });

    // The list is filled before the connect, so adding the names does not reach selectProject; the
    // current project is selected in showEvent.
    m_projectList->addItems(m_projects);
    connect(m_projectList, &QListWidget::currentTextChanged, this, [this](const QString &name) {
        // A change to no current item gives an empty name, which is ignored.
        if (!name.isEmpty())
            selectProject(name);
    });
}

void LogFilesDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Later shows, after each file opened by the caller, return here and leave the current state
    // as it is.
    if (m_opened)
        return;
    // The first time only: the current project keeps its newest logs, and is shown.
    m_opened = true;
    m_chosenFile.clear();
    for (int row = 0; row < m_projectList->count(); ++row) {
        const QString name = m_projectList->item(row)->text();
        // The match ignores case; should several entries match, each is trimmed and the last one
        // stays current.
        if (name.compare(m_currentProject, Qt::CaseInsensitive) != 0)
            continue;
        // Only the current project's folder is trimmed, and before its list is first read by
        // setCurrentRow.
        logfiles::trim(m_projectFolder(name));
        m_projectList->setCurrentRow(row);
    }
    m_projectList->setFocus();
}

QString LogFilesDialog::currentFolder() const
{
    const QListWidgetItem *item = m_projectList->currentItem();
    return item ? m_projectFolder(item->text()) : QString();
}

void LogFilesDialog::showKind(logfiles::Kind kind)
{
    m_kind = kind;
    if (const QListWidgetItem *item = m_projectList->currentItem())
        selectProject(item->text());
}

void LogFilesDialog::selectProject(const QString &name)
{
    setWindowTitle((m_kind == logfiles::Kind::Protocol ? QStringLiteral("   ftp-Protokolle für :    ")
                                                       : QStringLiteral("   Senden Protokolle für :    "))
                   + name);
    refill();
}

void LogFilesDialog::refill()
{
    // The row index is kept rather than the item, because clear() deletes the items; if row 3 was
    // selected and the new list has 5 rows, row 3 is selected again, with 2 rows none is.
    const int selectedRow = m_logList->currentItem() ? m_logList->indexOfTopLevelItem(m_logList->currentItem()) : -1;
    m_logList->clear();
    QList<QTreeWidgetItem *> rows;
    // currentFolder() gives an empty string when no project is current.
    for (const logfiles::LogFile &file : logfiles::list(currentFolder(), m_kind)) {
        auto *row = new QTreeWidgetItem({file.modified.toString(QStringLiteral("dd.MM.yyyy")),
                                         file.modified.toString(QStringLiteral("HH:mm:ss")),
                                         textforms::sizeText(quint64(file.size)), file.name});
        row->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
        rows.append(row);
    }
    m_logList->addTopLevelItems(rows);
    if (selectedRow >= 0 && selectedRow < m_logList->topLevelItemCount())
        m_logList->setCurrentItem(m_logList->topLevelItem(selectedRow));
}

void LogFilesDialog::chooseFile()
{
    const int count = m_logList->topLevelItemCount();
    // With exactly one row, or with rows but none selected, the first row becomes current, so "In
    // Editor laden" with nothing marked opens the top row.
    if (count == 1 || (count > 0 && m_logList->selectedItems().isEmpty()))
        m_logList->setCurrentItem(m_logList->topLevelItem(0));
    QTreeWidgetItem *row = m_logList->currentItem();
    if (!row)
        return;
    m_logList->scrollToItem(row);
    m_logList->setFocus();
    // The path joins the folder of the project current at this moment with the row's file name.
    m_chosenFile = QDir(currentFolder()).filePath(row->text(NameColumn));
    accept();
}

void LogFilesDialog::deleteMarked()
{
    if (m_logList->selectedItems().isEmpty()) {
        m_messages.showInformation(QStringLiteral("Kein Eintrag in der Liste markiert"));
        return;
    }
    const QDir folder(currentFolder());
    // Walking backwards keeps the deletion of one item from shifting the rows still to be visited.
    for (int row = m_logList->topLevelItemCount() - 1; row >= 0; --row) {
        QTreeWidgetItem *item = m_logList->topLevelItem(row);
        if (!item->isSelected())
            continue;
        QFile::remove(folder.filePath(item->text(NameColumn)));
        delete item;
    }
}

void LogFilesDialog::deleteAll()
{
    const int answer = m_messages.showBox(QStringLiteral("Protokoll-Dateien aller Projekte werden jetzt gelöscht!"),
                                          MessageKind::Confirmation, MessageButton::Yes | MessageButton::Cancel);
    // Any answer but Yes leaves every file in place.
    if (answer != MessageResult::Yes)
        return;
    QStringList folders;
    // Every project given to the dialog is covered, not only the current one.
    for (const QString &project : std::as_const(m_projects))
        folders.append(m_projectFolder(project));
    logfiles::deleteAll(folders);
    // Closing with reject leaves the dialog not accepted, which ends the caller's reopen loop.
    reject();
}

} // namespace loftwing
