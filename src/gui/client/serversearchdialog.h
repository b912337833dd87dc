#pragma once

#include "core/client/remotetreewalk.h"

#include <QDialog>

class QLabel;
class QStandardItemModel;
class QTreeView;

namespace loftwing {

// The files a server search found: their number and total size above a list of full server
// path, date, size and attributes, each row with a check box. Ctrl+A flips every check mark.
class ServerSearchDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ServerSearchDialog(const RemoteTree &found, QWidget *parent = nullptr);

    QLabel *totalLabel() const { return m_total; }
    QTreeView *list() const { return m_list; }
    QStandardItemModel *model() const { return m_model; }

    // Flips the check mark of every row.
    void invertChecks();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_total = nullptr;
    QTreeView *m_list = nullptr;
    QStandardItemModel *m_model = nullptr;
};

} // namespace loftwing
