/*
 * Shows the files of a server search in a tree view over a four-column item model: full path,
 * date, size and attributes, with a label above giving the file count and total size. Each name
 * cell carries a check box. An event filter on the list turns the Select All key into
 * invertChecks, which flips every check mark.
 */
#include "gui/client/serversearchdialog.h"

#include "core/base/textforms.h"
#include "core/ftp/ftpreplyparser.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace loftwing {

ServerSearchDialog::ServerSearchDialog(const RemoteTree &found, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("serverSearchDialog"));
    setWindowTitle(QStringLiteral(" Auf dem Server gefundene Dateien"));
    resize(640, 420);
    m_total = new QLabel(textforms::sizeText(quint64(found.files.size())) + QStringLiteral(" Dateien mit ")
                             + textforms::sizeWithUnit(found.totalSize),
                         this);
    m_model = new QStandardItemModel(0, 4, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Datum"), QStringLiteral("Größe"),
                                        QStringLiteral("Attribute")});
    for (const RemoteFile &file : found.files) {
        // Only the escaped path is kept in the cell; no raw path is stored alongside it.
        auto *name = new QStandardItem(ftp::escapeControlCharacters(file.path));
        name->setCheckable(true);
        name->setEditable(false);
        // A size below zero, such as -1, leaves the size cell empty.
        QList<QStandardItem *> row{name, new QStandardItem(file.dateText),
                                   new QStandardItem(file.size >= 0 ? textforms::sizeText(quint64(file.size)) : QString()),
                                   new QStandardItem(file.attributes)};
        for (QStandardItem *item : row)
            item->setEditable(false);
        m_model->appendRow(row);
    }
    m_list = new QTreeView(this);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setModel(m_model);
    // Lets eventFilter see key presses before the view handles them.
    m_list->installEventFilter(this);
    m_list->header()->resizeSection(0, 320);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_total);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
}

void ServerSearchDialog::invertChecks()
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        // Column 0 holds the check box of each row.
        QStandardItem *item = m_model->item(row, 0);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

bool ServerSearchDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::SelectAll)) {
        invertChecks();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace loftwing
