/*
 * Builds the client mode's panel: a caption row, two tool bars, and a vertical splitter whose
 * upper row holds the local folder tree beside the server folder list and whose lower row holds
 * the local and server file lists. The local tree reads the disk through a QFileSystemModel, while
 * the three lists show FilePaneModel and ServerFolderModel rows. selectLocalFolder moves the tree
 * without emitting localFolderPicked and leaves a pending scroll that the directoryLoaded handler
 * finishes. fillLocalFiles refills the local file list from the tree's current folder. The upper
 * row's share of the height lives in m_ratio and is reapplied on every resize.
 */
#include "gui/client/clientpanel.h"

#include "core/base/textforms.h"
#include "gui/client/filepanemodel.h"
#include "gui/client/serverfoldermodel.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace loftwing {

// Base colour a list gets while it has keyboard focus; eventFilter swaps it in and out.
const QColor ClientPanel::kFocusColour = QColor(0xF7, 0xF7, 0xF7);

ClientPanel::ClientPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("clientPanel"));
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("clientCaption"));
    m_serverCaption = new QLabel(this);
    m_serverCaption->setObjectName(QStringLiteral("serverFolderCaption"));
    m_serverCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("clientToolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The transfer commands get a row of their own: in one row, the window's designed width hid
    // "Markierte Dateien empfangen" and what follows behind the overflow arrow.
    m_transferBar = new QToolBar(this);
    m_transferBar->setObjectName(QStringLiteral("clientTransferBar"));
    m_transferBar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    auto *captionRow = new QHBoxLayout;
    captionRow->setContentsMargins(4, 2, 4, 2);
    captionRow->addWidget(m_caption, 1);
    captionRow->addWidget(m_serverCaption, 1);

    m_localFolderModel = new QFileSystemModel(this);
    // Folders and drives only, without "." and "..", so the tree never shows files.
    m_localFolderModel->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    m_localFolderModel->setRootPath(QDir::rootPath());
    // "Neuen Ordner erstellen" names the new folder in the tree.
    m_localFolderModel->setReadOnly(false);
    m_localFileModel = new FilePaneModel(3, this);
    m_serverFileModel = new FilePaneModel(4, this);
    m_serverFolderModel = new ServerFolderModel(this);

    m_localTree = makeList(QStringLiteral("localFolderTree"), false);
    m_localTree->setModel(m_localFolderModel);
    m_localTree->setRootIsDecorated(true);
    m_localTree->setUniformRowHeights(true);
    m_localTree->setRootIndex(m_localFolderModel->index(QDir::rootPath()));
    // Every column but the name is hidden.
    for (int column = 1; column < m_localFolderModel->columnCount(); ++column)
        m_localTree->hideColumn(column);
    m_localTree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_localTree->setEnabled(false);

    m_serverFolders = makeList(QStringLiteral("serverFolderList"), false);
    m_serverFolders->setModel(m_serverFolderModel);
    m_localFiles = makeList(QStringLiteral("localFileList"), true);
    m_localFiles->setModel(m_localFileModel);
    m_serverFiles = makeList(QStringLiteral("serverFileList"), true);
    m_serverFiles->setModel(m_serverFileModel);
    for (QTreeView *list : {m_localFiles, m_serverFiles, m_serverFolders}) {
        list->header()->resizeSection(0, 200);
        list->header()->resizeSection(1, 150);
    }
    // The tree reads folders in the background; once the parent of a folder just selected has
    // been read, the row stands where it stays and is scrolled into view. Only then: the tree
    // must not move under the pointer later, while something is dragged onto it.
    connect(m_localFolderModel, &QFileSystemModel::directoryLoaded, this, [this](const QString &path) {
        // Only the read of the pending folder's parent counts: for "/home/a/site" that is
        // directoryLoaded("/home/a"); any other folder read leaves the scroll pending.
        if (m_scrollPendingFor.isEmpty() || QFileInfo(m_scrollPendingFor).path() != path)
            return;
        m_scrollPendingFor.clear();
        // The model sorts the rows it has just read a moment later.
        QTimer::singleShot(200, m_localTree, [this] { m_localTree->scrollTo(m_localTree->currentIndex()); });
    });

    connect(m_localTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        // m_filling is set while selectLocalFolder moves the row, so only a user's pick emits the
        // signal.
        if (!m_filling)
            emit localFolderPicked();
    });

    auto *upper = new QSplitter(Qt::Horizontal, this);
    upper->addWidget(m_localTree);
    upper->addWidget(m_serverFolders);
    auto *lower = new QSplitter(Qt::Horizontal, this);
    lower->addWidget(m_localFiles);
    lower->addWidget(m_serverFiles);
    for (QSplitter *row : {upper, lower}) {
        row->setStretchFactor(0, 1);
        row->setStretchFactor(1, 1);
        // Neither side can be dragged to zero width.
        row->setChildrenCollapsible(false);
    }
    m_rows = new QSplitter(Qt::Vertical, this);
    m_rows->setObjectName(QStringLiteral("clientPaneRows"));
    m_rows->addWidget(upper);
    m_rows->addWidget(lower);
    m_rows->setChildrenCollapsible(false);
    connect(m_rows, &QSplitter::splitterMoved, this, [this](int position) {
        // A position of 270 in a 600-pixel splitter stores 0.45; a zero height would divide by
        // zero and is skipped.
        if (m_rows->height() > 0)
            m_ratio = double(position) / double(m_rows->height());
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(captionRow);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_transferBar);
    layout->addWidget(m_rows, 1);
}

// Builds a list shared by three panes; header is true for the file lists only, giving them a
// clickable, sortable header.
QTreeView *ClientPanel::makeList(const QString &objectName, bool header)
{
    auto *list = new QTreeView(this);
    list->setObjectName(objectName);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // No click or key starts editing; a name edit begins only when code asks for it.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHeaderHidden(!header);
    list->header()->setSectionsClickable(header);
    list->header()->setSortIndicatorShown(header);
    // Lets eventFilter recolour the list on focus changes.
    list->installEventFilter(this);
    return list;
}

void ClientPanel::setCaption(const QString &text)
{
    m_caption->setText(text);
}

QString ClientPanel::caption() const
{
    return m_caption->text();
}

void ClientPanel::setServerCaption(const QString &text)
{
    m_serverCaption->setText(text);
}

QString ClientPanel::serverCaption() const
{
    return m_serverCaption->text();
}

void ClientPanel::setRatio(double ratio)
{
    // Values outside 0.05 to 0.95 fall back to 0.45, so 0.98 becomes 0.45 and neither row is
    // squeezed to almost nothing.
    m_ratio = ratio > 0.05 && ratio < 0.95 ? ratio : 0.45;
    applyRatio();
}

void ClientPanel::applyRatio()
{
    const int height = m_rows->height();
    // Before the panel is laid out the height is 0; the ratio stays stored and resizeEvent applies
    // it later.
    if (height <= 0)
        return;
    // With a height of 600 and a ratio of 0.45 the rows get 270 and 330.
    const int upper = int(height * m_ratio);
    m_rows->setSizes({upper, height - upper});
}

QString ClientPanel::localFolder() const
{
    const QModelIndex current = m_localTree->currentIndex();
    // Empty when no folder is current, which makes fillLocalFiles clear the list.
    return current.isValid() ? m_localFolderModel->filePath(current) : QString();
}

void ClientPanel::selectLocalFolder(const QString &folder)
{
    const QModelIndex before = m_localTree->currentIndex();
    // The previous folder is collapsed so the tree does not stay open along the old path.
    if (before.isValid())
        m_localTree->collapse(before);
    const QModelIndex index = m_localFolderModel->index(QDir::cleanPath(folder));
    // An unknown path returns here after the collapse, leaving the current row and any pending
    // scroll unchanged.
    if (!index.isValid())
        return;
    m_filling = true;
    m_localTree->setCurrentIndex(index);
    m_filling = false;
    m_localTree->expand(index);
    m_localTree->scrollTo(index);
    // Stored in the model's own path form, so the QFileInfo path in the directoryLoaded handler
    // compares equal to the folder the model reports.
    m_scrollPendingFor = m_localFolderModel->filePath(index);
}

void ClientPanel::fillLocalFiles()
{
    // The file finder below calls nothing that pumps events, so no second fill can start meanwhile.
    const QString folder = localFolder();
    QList<FilePaneRow> rows;
    if (!folder.isEmpty()) {
        // Files are listed whatever their name: ".htaccess" belongs to a site like any other file.
        const QFileInfoList files =
            QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
        rows.reserve(files.size());
        for (const QFileInfo &file : files)
            rows.append({file.fileName(), textforms::fileTimestamp(file.lastModified()),
                         textforms::sizeText(quint64(file.size())), QString()});
    }
    // An empty list clears the pane.
    m_localFileModel->setRows(std::move(rows));
}

void ClientPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The base resize runs first so that m_rows already has its new height when the stored share
    // is applied.
    applyRatio();
}

bool ClientPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        if (auto *list = qobject_cast<QTreeView *>(watched)) {
            QPalette colours = list->palette();
            // FocusOut takes the panel's own base colour, not the list's, because the list's
            // palette was changed at FocusIn.
            colours.setColor(QPalette::Base, event->type() == QEvent::FocusIn
                                                 ? kFocusColour
                                                 : QWidget::palette().color(QPalette::Base));
            list->setPalette(colours);
        }
    }
    // Never consumes the event; every list still handles its own focus changes.
    return QWidget::eventFilter(watched, event);
}

} // namespace loftwing
