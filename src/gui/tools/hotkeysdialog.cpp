/*
 * Builds a two-column key list from the given actions plus two fixed rows, sorts it by the key
 * text, and shows the long hint of whichever row is current in a word-wrapped label above it. Each
 * row carries its hint as item data, so the selection handler reads it back from the row without
 * going to the action again.
 */
#include "gui/tools/hotkeysdialog.h"

#include <QAction>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace loftwing {

namespace {

enum Column { KeyColumn, FunctionColumn };
// The hint is stored in the key column's item data under this role, not in a visible column.
constexpr int kHintRole = Qt::UserRole;

// The long part of a hint: after a "|", or the whole hint.
QString longHint(const QString &hint)
{
    // Only the first bar splits: "Open|Opens a file" gives "Opens a file", and a hint with no bar
    // comes back unchanged.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

} // namespace

HotKeysDialog::HotKeysDialog(const QList<QAction *> &actions, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmHotKey"));
    setWindowTitle(QStringLiteral("Die wichtigsten Tasten"));
    m_hint = new QLabel(this);
    m_hint->setWordWrap(true);
    m_hint->setMinimumHeight(48);
    m_list = new QTreeWidget(this);
    m_list->setHeaderLabels({QStringLiteral("Tasten"), QStringLiteral("Funktion")});
    m_list->setRootIsDecorated(false);
    m_list->header()->setSectionResizeMode(KeyColumn, QHeaderView::ResizeToContents);

    QList<QTreeWidgetItem *> rows;
    const auto addRow = [&rows](const QString &keys, const QString &caption, const QString &hint) {
        auto *row = new QTreeWidgetItem({keys, caption});
        row->setData(KeyColumn, kHintRole, hint);
        rows.append(row);
    };
    QSet<const QAction *> listed;
    for (const QAction *action : actions) {
        // Null actions, actions without a shortcut and actions already seen are skipped, so an
        // action placed in several menus and toolbars gives one row.
        if (!action || action->shortcut().isEmpty() || listed.contains(action))
            continue;
        listed.insert(action);
        QString caption = action->text();
        // Mnemonic ampersands are dropped, so "&Datei" shows as "Datei".
        caption.remove(QLatin1Char('&'));
        addRow(action->shortcut().toString(QKeySequence::NativeText), caption, longHint(action->statusTip()));
    }
    // These two rows are for keys no action carries; they are sorted in with the others.
    addRow(QKeySequence(Qt::CTRL | Qt::Key_A).toString(QKeySequence::NativeText),
           QStringLiteral("Alle Einträge einer Liste markieren"),
           QStringLiteral("Markiert in der aktiven Liste wie Dateliste, lokale Dateien etc. alle Einträge"));
    addRow(QStringLiteral("F1"), QStringLiteral("Hilfe zum Programm"),
           QStringLiteral("Zeigt Ihnen die Hilfe zum Programm je nach Installation im HLP oder CHM-Format"));
    m_list->addTopLevelItems(rows);
    // The sort compares the key text as displayed, so rows are in string order of the native key
    // names, not in key-code order.
    m_list->sortItems(KeyColumn, Qt::AscendingOrder);
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        m_hint->setText(current ? current->data(KeyColumn, kHintRole).toString() : QString());
    });
    // Making the first row current after the connect fires the handler, so the hint label is
    // filled at once; the two fixed rows ensure a first row exists.
    m_list->setCurrentItem(m_list->topLevelItem(0));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_hint);
    layout->addWidget(m_list, 1);
    resize(560, 480);
}

} // namespace loftwing
