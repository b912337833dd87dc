/*
 * Holds the rows of one client file pane as display texts and serves them to Qt views as a flat
 * table. setRows replaces all rows and sorts them by the remembered column and order, so a refill
 * keeps the order last chosen. sort changes that choice and re-sorts in place, moving persistent
 * indexes (and with them selections) along by name. Edits of names never change a row directly:
 * setData only reports them through nameEdited, and renameRow applies a rename later if the row
 * still matches.
 */
#include "gui/client/filepanemodel.h"

#include "core/base/textforms.h"
#include "core/ftp/ftpreplyparser.h"

#include <QApplication>
#include <QMimeDatabase>
#include <QStyle>

#include <algorithm>

namespace loftwing {

FilePaneModel::FilePaneModel(int columnCount, QObject *parent) : QAbstractTableModel(parent), m_columnCount(columnCount)
{
}

void FilePaneModel::setRows(QList<FilePaneRow> rows)
{
    // A full reset, because the row count and every row may change; sorting inside the reset means
    // views never see the unsorted list.
    beginResetModel();
    m_rows = std::move(rows);
    sortRows();
    endResetModel();
    // The name column's caption carries the row count, so it must be read again after each fill.
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

int FilePaneModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FilePaneModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columnCount;
}

QVariant FilePaneModel::data(const QModelIndex &index, int role) const
{
    // Rows past the end give an empty value rather than an out-of-range access.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const FilePaneRow &row = m_rows.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0:
            // Only the shown text is escaped; the edit role below gives the raw name, so an
            // in-place rename starts from the real name.
            return ftp::escapeControlCharacters(row.name);
        case 1:
            return row.dateText;
        case 2:
            return row.sizeText;
        case 3:
            return row.attributes;
        default:
            return {};
        }
    }
    if (role == Qt::EditRole && index.column() == 0)
        return row.name;
    if (role == Qt::DecorationRole && index.column() == 0)
        return iconOf(row.name);
    if (role == Qt::TextAlignmentRole && index.column() == 2)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant FilePaneModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return QStringLiteral("Dateien    ") + QString::number(m_rows.size());
    case 1:
        return QStringLiteral("Datum");
    case 2:
        return QStringLiteral("Größe");
    case 3:
        return QStringLiteral("Attribute");
    default:
        return {};
    }
}

Qt::ItemFlags FilePaneModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (m_namesEditable && index.column() == int(FilePaneColumn::Name))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool FilePaneModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != int(FilePaneColumn::Name)
        || index.row() >= m_rows.size())
        return false;
    // Returns false so the view keeps the old text; the row changes only when renameRow confirms
    // the rename.
    emit nameEdited(index.row(), m_rows.at(index.row()).name, value.toString());
    return false;
}

void FilePaneModel::renameRow(int index, const QString &oldName, const QString &name)
{
    // The old name guards against a refill between the edit and the rename: if row index now holds
    // another file, nothing is changed.
    if (index < 0 || index >= m_rows.size() || m_rows.at(index).name != oldName)
        return;
    m_rows[index].name = name;
    emit dataChanged(this->index(index, 0), this->index(index, 0));
}

void FilePaneModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columnCount)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes must be read before sortRows moves the rows they point at.
    const QModelIndexList before = persistentIndexList();
    m_sortColumn = column;
    m_sortOrder = order;
    // Selections follow their rows: remember each persistent row by its name.
    QStringList names;
    for (const QModelIndex &index : before)
        names.append(m_rows.at(index.row()).name);
    sortRows();
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i) {
        // Names are searched from the top, so when two rows share a name both indexes land on the
        // first; a name no longer found gives an invalid index.
        const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                        [&](const FilePaneRow &row) { return row.name == names.at(i); });
        after.append(found == m_rows.cend() ? QModelIndex()
                                            : index(int(found - m_rows.cbegin()), before.at(i).column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FilePaneModel::sortRows()
{
    const int column = m_sortColumn;
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    // A stable sort keeps rows that compare equal in their previous order, which is why the
    // attributes column, whose compare is always 0, leaves the order unchanged. Descending swaps
    // the test: a goes first when it compares greater.
    std::stable_sort(m_rows.begin(), m_rows.end(), [column, descending](const FilePaneRow &a, const FilePaneRow &b) {
        const int order = compare(a, b, column);
        return descending ? order > 0 : order < 0;
    });
}

int FilePaneModel::compare(const FilePaneRow &left, const FilePaneRow &right, int column)
{
    switch (FilePaneColumn(column)) {
    case FilePaneColumn::Name:
        return QString::localeAwareCompare(left.name, right.name);
    case FilePaneColumn::Date:
        return textforms::compareTimestamps(left.dateText, right.dateText);
    case FilePaneColumn::Size:
        // Sizes are grouped digit texts, so length decides first: "999" (3 characters) sorts
        // before "1.024" (5). Equal lengths such as "4.096" and "8.192" compare character by
        // character.
        if (left.sizeText.size() != right.sizeText.size())
            return left.sizeText.size() < right.sizeText.size() ? -1 : 1;
        return left.sizeText.compare(right.sizeText);
    case FilePaneColumn::Attributes:
        return 0;
    }
    return 0;
}

QIcon FilePaneModel::iconOf(const QString &name) const
{
    // MatchExtension looks only at the name's suffix, so no file is opened or read; the database
    // is built once and shared by all calls.
    static const QMimeDatabase types;
    const QMimeType type = types.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    const QString key = type.iconName();
    // Icons are cached by the type's icon name, so files of one type share one lookup.
    auto it = m_iconsByType.constFind(key);
    if (it != m_iconsByType.cend())
        return *it;
    // Falls back from the type's own theme icon to its generic one and finally to the style's
    // plain file icon; whichever is found is cached under the same key.
    QIcon icon = QIcon::fromTheme(key, QIcon::fromTheme(type.genericIconName()));
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    return *m_iconsByType.insert(key, icon);
}

} // namespace loftwing
