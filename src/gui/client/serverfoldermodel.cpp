/*
 * Builds the server folder table. setListing keeps only the folder entries of a listing, keeps the
 * first "." and the first "..", adds either one if it is missing, drops ".." in the root "/", and
 * then sorts. setSortKey sorts the same rows again under a model reset. A rename goes in two
 * steps: setData only emits nameEdited with the row and its old name, and the caller's later
 * renameRow changes the row if it still holds that old name. Names are shown with control
 * characters escaped, but EditRole returns the raw name, so an editor starts from the real one.
 */
#include "gui/client/serverfoldermodel.h"

#include "core/base/textforms.h"
#include "core/ftp/ftpreplyparser.h"

#include <QApplication>
#include <QStyle>

#include <algorithm>

namespace loftwing {

namespace {

// These two rows are kept above all others by sortRows.
bool isDotRow(const QString &name)
{
    return name == QLatin1String(".") || name == QLatin1String("..");
}

} // namespace

ServerFolderModel::ServerFolderModel(QObject *parent)
    : QAbstractTableModel(parent), m_folderIcon(QApplication::style()->standardIcon(QStyle::SP_DirIcon))
{
}

void ServerFolderModel::setListing(const QList<ListingEntry> &entries, const QString &serverFolder)
{
    beginResetModel();
    m_rows.clear();
    bool currentSeen = false;
    bool parentSeen = false;
    for (const ListingEntry &entry : entries) {
        // Files and entries without a name never become rows.
        if (!entry.isFolder || entry.name.isEmpty())
            continue;
        if (entry.name == QLatin1String("..")) {
            // In "/" a listed ".." is dropped. Otherwise only the first one is kept, with "Ordner
            // höher" in place of its date and no attributes.
            if (serverFolder != QLatin1String("/") && !parentSeen)
                m_rows.append({entry.name, QStringLiteral("Ordner höher"), QString()});
            parentSeen = true;
        } else if (entry.name == QLatin1String(".")) {
            // The first "." keeps the attributes from the listing; any later duplicate is skipped.
            if (!currentSeen)
                m_rows.append({entry.name, QStringLiteral("Aktueller Ordner"), entry.attributes});
            currentSeen = true;
        } else {
            m_rows.append({entry.name, entry.dateText, entry.attributes});
        }
    }
    // Missing dot rows are added with empty attributes. A listing of "/pub" that holds only
    // folders "b" and "a" gives ".", "..", "a", "b" after sorting.
    if (!currentSeen)
        m_rows.append({QStringLiteral("."), QStringLiteral("Aktueller Ordner"), QString()});
    if (!parentSeen && serverFolder != QLatin1String("/"))
        m_rows.append({QStringLiteral(".."), QStringLiteral("Ordner höher"), QString()});
    sortRows();
    endResetModel();
}

void ServerFolderModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int ServerFolderModel::rowOf(const QString &name) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).name == name)
            return int(i);
    }
    return -1;
}

void ServerFolderModel::setSortKey(SortKey key)
{
    m_sortKey = key;
    beginResetModel();
    sortRows();
    endResetModel();
}

void ServerFolderModel::sortRows()
{
    const bool byDate = m_sortKey == SortKey::Date;
    // A stable sort keeps the listing order for rows that compare equal, such as folders with the
    // same timestamp.
    std::stable_sort(m_rows.begin(), m_rows.end(), [byDate](const Row &a, const Row &b) {
        const bool aDot = isDotRow(a.name);
        const bool bDot = isDotRow(b.name);
        if (aDot || bDot)
            return aDot && (!bDot || a.name.size() < b.name.size());
        if (byDate)
            return textforms::compareTimestamps(a.dateText, b.dateText) > 0;
        // Locale-aware comparison, so letter case takes part in the order.
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
}

int ServerFolderModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invalid root has rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ServerFolderModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant ServerFolderModel::data(const QModelIndex &index, int role) const
{
    // Out-of-range rows yield an empty value instead of reading past the list.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0:
            return ftp::escapeControlCharacters(row.name);
        case 1:
            return row.dateText;
        case 2:
            return row.attributes;
        default:
            return {};
        }
    }
    // The raw name is what an editor starts with, not the escaped display text.
    if (role == Qt::EditRole && index.column() == 0)
        return row.name;
    if (role == Qt::DecorationRole && index.column() == 0)
        return m_folderIcon;
    return {};
}

QVariant ServerFolderModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const captions[] = {"Server Ordner", "Datum", "Attribute"};
    // Sections outside 0 to 2 give no caption.
    return section >= 0 && section < 3 ? QString::fromUtf8(captions[section]) : QVariant();
}

Qt::ItemFlags ServerFolderModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every row can be dragged. Only the name column becomes editable, and only after
    // setNamesEditable(true).
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (m_namesEditable && index.column() == 0)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool ServerFolderModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != 0 || index.row() >= m_rows.size())
        return false;
    // Returning false leaves the row unchanged. The row index and old name travel with the signal
    // so renameRow can check them later.
    emit nameEdited(index.row(), m_rows.at(index.row()).name, value.toString());
    return false;
}

void ServerFolderModel::renameRow(int index, const QString &oldName, const QString &name)
{
    // If a refill or resort has happened in between, the row no longer holds oldName and the
    // rename is ignored.
    if (index < 0 || index >= m_rows.size() || m_rows.at(index).name != oldName)
        return;
    m_rows[index].name = name;
    // Only the name cell is reported changed; the row is not resorted until the next setListing or
    // setSortKey.
    emit dataChanged(this->index(index, 0), this->index(index, 0));
}

} // namespace loftwing
