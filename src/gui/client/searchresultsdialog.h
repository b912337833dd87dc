#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QDialogButtonBox;
class QLabel;
class QStandardItemModel;
class QTreeView;

namespace loftwing {

// One file a search found, as the result window shows it.
struct FoundFileRow
{
    QString path;       // full path, server or local
    QString dateText;   // "dd.mm.yyyy-hh:nn"
    qint64 size = -1;   // -1 when unknown
    QString attributes; // "rwx r-x r-x"; the column is left out when no row has any
};

// The files a search found (on the server or in a local folder): their number and total size
// above a list of full path, date, size and attributes, each row with a check box. Ctrl+A flips
// every check mark. Commands added for a row act on the selected one; the first also runs on a
// double click or Enter (as the desktop activates a row).
class SearchResultsDialog : public QDialog
{
    Q_OBJECT
public:
    SearchResultsDialog(const QString &title, const QList<FoundFileRow> &rows, qint64 totalSize,
                        QWidget *parent = nullptr);

    // A button that runs command with the path of the selected row; enabled while one is selected.
    void addRowCommand(const QString &caption, std::function<void(const QString &path)> command);

    QLabel *totalLabel() const { return m_total; }
    QTreeView *list() const { return m_list; }
    QStandardItemModel *model() const { return m_model; }
    // The path of the selected row; empty when none is.
    QString selectedPath() const;

    // Flips the check mark of every row.
    void invertChecks();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runFirstCommand();

    QLabel *m_total = nullptr;
    QTreeView *m_list = nullptr;
    QStandardItemModel *m_model = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    std::function<void(const QString &path)> m_firstCommand;
};

} // namespace loftwing
