/*
 * Shows found files in a tree view over a four-column item model, with a label above giving their
 * number and total size and a button box below. Each row's name cell shows the path with control
 * characters escaped, keeps the raw path under kPathRole and carries the row's check box.
 * selectedPath reads that role from the selected row, and both the row-command buttons and row
 * activation go through it. The first command added is also the one that runs on activation. An
 * event filter on the list turns the Select All key into flipping every check mark.
 */
#include "gui/client/searchresultsdialog.h"

#include "core/base/textforms.h"
#include "core/ftp/ftpreplyparser.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace loftwing {

namespace {
// Holds the unescaped path, so commands get the real path rather than the escaped text the cell
// displays.
constexpr int kPathRole = Qt::UserRole + 1;
// Follows the order of the header labels set below; the constructor and selectedPath use these
// indexes.
enum Column { NameColumn, DateColumn, SizeColumn, AttributesColumn };
} // namespace

SearchResultsDialog::SearchResultsDialog(const QString &title, const QList<FoundFileRow> &rows, qint64 totalSize,
                                         QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("searchResultsDialog"));
    setWindowTitle(title);
    resize(640, 420);
    // The count comes from rows, but the total is the caller's totalSize and is not summed from
    // the rows here.
    m_total = new QLabel(textforms::sizeText(quint64(rows.size())) + QStringLiteral(" Dateien mit ")
                             + textforms::sizeWithUnit(totalSize),
                         this);
    m_model = new QStandardItemModel(0, 4, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Datum"), QStringLiteral("Größe"),
                                        QStringLiteral("Attribute")});
    for (const FoundFileRow &found : rows) {
        // A name may hold control characters (a server's listing, a file from elsewhere): they
        // are shown escaped; the row keeps the path itself.
        auto *name = new QStandardItem(ftp::escapeControlCharacters(found.path));
        name->setData(found.path, kPathRole);
        // Only the name cell is checkable, and invertChecks works on the name column for that
        // reason.
        name->setCheckable(true);
        // A size below zero means unknown and leaves the cell empty, so -1 shows blank rather than
        // a number.
        QList<QStandardItem *> row{name, new QStandardItem(found.dateText),
                                   new QStandardItem(found.size >= 0 ? textforms::sizeText(quint64(found.size)) : QString()),
                                   new QStandardItem(found.attributes)};
        for (QStandardItem *item : row)
            item->setEditable(false);
        row.at(SizeColumn)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_model->appendRow(row);
    }
    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("foundFiles"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setModel(m_model);
    // The filter sees key presses before the view does, so Select All can be taken over in
    // eventFilter.
    m_list->installEventFilter(this);
    m_list->header()->resizeSection(NameColumn, 360);
    m_list->header()->resizeSection(DateColumn, 150);
    // The attributes column is hidden when no row has attributes; none_of is true on an empty
    // list, so an empty result hides it too.
    m_list->setColumnHidden(AttributesColumn, std::none_of(rows.cbegin(), rows.cend(), [](const FoundFileRow &found) {
                                return !found.attributes.isEmpty();
                            }));
    // The first row is selected, so that Enter or a command button acts on it at once.
    if (m_model->rowCount() > 0)
        m_list->setCurrentIndex(m_model->index(0, NameColumn));
    // Activation is a double click or Enter, as the platform defines it; it does nothing until a
    // command has been added.
    connect(m_list, &QTreeView::activated, this, [this] { runFirstCommand(); });
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_total);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_buttons);
}

void SearchResultsDialog::addRowCommand(const QString &caption, std::function<void(const QString &path)> command)
{
    QPushButton *button = m_buttons->addButton(caption, QDialogButtonBox::ActionRole);
    // Matches the current selection, which the constructor sets to row 0 whenever there are rows.
    button->setEnabled(!selectedPath().isEmpty());
    // The button is the connection's context, so the connection ends when the button is destroyed.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, button,
            [this, button] { button->setEnabled(!selectedPath().isEmpty()); });
    // The path is read again at click time, so the button always acts on the row selected at that
    // moment.
    connect(button, &QPushButton::clicked, this, [this, command] {
        if (const QString path = selectedPath(); !path.isEmpty())
            command(path);
    });
    // The lambda above already holds its own copy of command, so moving it here leaves the button
    // working; commands added later get only a button.
    if (!m_firstCommand)
        m_firstCommand = std::move(command);
}

QString SearchResultsDialog::selectedPath() const
{
    // Single selection of whole rows gives at most one index, taken in the name column where the
    // path role is stored.
    const QModelIndexList rows = m_list->selectionModel()->selectedRows(NameColumn);
    return rows.isEmpty() ? QString() : rows.first().data(kPathRole).toString();
}

void SearchResultsDialog::runFirstCommand()
{
    if (const QString path = selectedPath(); m_firstCommand && !path.isEmpty())
        m_firstCommand(path);
}

void SearchResultsDialog::invertChecks()
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStandardItem *item = m_model->item(row, NameColumn);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

bool SearchResultsDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps the view from also selecting every row on Select All (Ctrl+A on most
    // platforms).
    if (watched == m_list && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::SelectAll)) {
        invertChecks();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace loftwing
