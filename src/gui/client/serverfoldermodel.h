#pragma once

#include "core/ftp/listingparser.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QString>

namespace loftwing {

// The server folder list of the client mode: a row "." ("Aktueller Ordner", with the attributes
// of the listing's "." line), a row ".." ("Ordner höher") except in the server's root "/", and a
// row per sub-folder with its name, date and attributes. Columns "Server Ordner", "Datum",
// "Attribute"; every row shows a folder icon.
//
// Sorted by name (locale comparison, letter case counting) or by date, newest first; the "."
// and ".." rows stay on top either way.
class ServerFolderModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class SortKey { Name, Date };

    struct Row
    {
        QString name;
        QString dateText; // the folder's date, or "Aktueller Ordner" / "Ordner höher"
        QString attributes;
    };

    explicit ServerFolderModel(QObject *parent = nullptr);

    // The rows of the folder serverFolder from its listing's folder entries (files are passed over).
    void setListing(const QList<ListingEntry> &entries, const QString &serverFolder);
    void clear();
    const Row &row(int index) const { return m_rows.at(index); }
    int rowOf(const QString &name) const;

    SortKey sortKey() const { return m_sortKey; }
    void setSortKey(SortKey key);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // An edited name is not taken into the row: nameEdited asks for the rename, and the row shows
    // the new name once renameRow was called for it.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    void setNamesEditable(bool editable) { m_namesEditable = editable; }
    // Shows name in row index if that row still holds oldName (a refill may have come between).
    void renameRow(int index, const QString &oldName, const QString &name);

signals:
    void nameEdited(int row, const QString &oldName, const QString &newName);

private:
    void sortRows();

    QList<Row> m_rows;
    SortKey m_sortKey = SortKey::Name;
    QIcon m_folderIcon;
    bool m_namesEditable = false;
};

} // namespace loftwing
