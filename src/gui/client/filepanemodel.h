#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>

namespace loftwing {

// One file of a client pane: what the row shows, as texts.
struct FilePaneRow
{
    QString name;
    QString dateText;   // "dd.mm.yyyy-hh:nn" from a listing, "dd.mm.yyyy-hh:mm:ss" for a local file
    QString sizeText;   // "4.096"
    QString attributes; // "rwx r-x r-x"; server files only
};

// The sort column of a file pane.
enum class FilePaneColumn { Name = 0, Date = 1, Size = 2, Attributes = 3 };

// The rows of the local or the server file list of the client mode: "Datei" (captioned
// "Dateien    " + the row count), "Datum", "Größe" and, for the server, "Attribute". Each row has
// the icon of its file type, found by the name alone, never by touching a file. Control
// characters in names are shown escaped.
//
// Sorting follows the listing texts: names with the locale's comparison (letter case counts),
// dates by year, month and day and then the time, sizes with the longer text the larger and
// texts of one length compared as text, attributes not at all (the order stays).
class FilePaneModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // columnCount 3 for the local list, 4 for the server list.
    explicit FilePaneModel(int columnCount, QObject *parent = nullptr);

    void setRows(QList<FilePaneRow> rows);
    void clear() { setRows({}); }
    const FilePaneRow &row(int index) const { return m_rows.at(index); }
    const QList<FilePaneRow> &rows() const { return m_rows; }

    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // An edited name is not taken into the row: nameEdited asks for the rename, and the row shows
    // the new name once renameRow was called for it.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // The names can be edited in place ("Umbenennen").
    void setNamesEditable(bool editable) { m_namesEditable = editable; }
    // Shows name in row index if that row still holds oldName (a refill may have come between).
    void renameRow(int index, const QString &oldName, const QString &name);
    // The order the next setRows sorts in; the rows shown stay as they are.
    void setSortOrderForNextFill(Qt::SortOrder order) { m_sortOrder = order; }
    // Sorts by column in that order and keeps them for later refills.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Negative, zero or positive as left sorts before, with or after right in that column,
    // ascending.
    static int compare(const FilePaneRow &left, const FilePaneRow &right, int column);

signals:
    // The user ended editing the name of row with newName (which may equal the old one).
    void nameEdited(int row, const QString &oldName, const QString &newName);

private:
    void sortRows();
    QIcon iconOf(const QString &name) const;

    QList<FilePaneRow> m_rows;
    int m_columnCount;
    int m_sortColumn = int(FilePaneColumn::Date);
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    mutable QHash<QString, QIcon> m_iconsByType;
    bool m_namesEditable = false;
};

} // namespace loftwing
