/*
 * A modal dialog that shows the given extensions as a list of unticked check items. Buttons tick
 * or untick all of them, accept, or cancel. After exec() returns Accepted, the caller reads the
 * ticked ones with checkedExtensions().
 */
#include "gui/filelist/extensionchoicedialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace loftwing {

ExtensionChoiceDialog::ExtensionChoiceDialog(const QStringList &extensions, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExtensionChoiceDialog"));
    setWindowTitle(QStringLiteral("Auswahl der Erweiterungen"));
    setModal(true);

    QString explanation = explanationText();
    // The explanation is written with CRLF breaks. Reducing them to \n gives the label plain line
    // breaks.
    explanation.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    auto *label = new QLabel(explanation, this);
    label->setObjectName(QStringLiteral("explanation"));
    label->setWordWrap(true);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("extensions"));
    for (const QString &extension : extensions) {
        auto *item = new QListWidgetItem(extension, m_list);
        // Items can be enabled and ticked, but cannot be selected or edited.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Setting an explicit check state is what makes the list draw a check box on the item.
        item->setCheckState(Qt::Unchecked);
    }

    // Builds a named button parented to the dialog. Turning autoDefault off stops focused buttons
    // from taking Enter; only ok is made the default, below.
    const auto button = [this](const char *objectName, const QString &caption) {
        auto *result = new QPushButton(caption, this);
        result->setObjectName(QLatin1String(objectName));
        result->setAutoDefault(false);
        return result;
    };
    QPushButton *checkAll = button("checkAll", QStringLiteral("Alle markieren"));
    QPushButton *uncheckAll = button("uncheckAll", QStringLiteral("Alle demarkieren"));
    QPushButton *ok = button("ok", QStringLiteral("Übernehmen"));
    QPushButton *cancel = button("cancel", QStringLiteral("Abbrechen"));
    ok->setDefault(true);
    // These buttons change every item and leave the dialog open.
    connect(checkAll, &QPushButton::clicked, this, [this] { setAllChecked(true); });
    connect(uncheckAll, &QPushButton::clicked, this, [this] { setAllChecked(false); });
    // accept and reject end exec() with Accepted or Rejected, which the caller checks.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(checkAll);
    buttons->addWidget(uncheckAll);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    // Only the starting size; the layout still lets the user resize, with the list taking the
    // extra height.
    resize(420, 360);
}

QString ExtensionChoiceDialog::explanationText()
{
    return QStringLiteral("Dies ist die Liste mit den Erweiterungen die in der Dateiliste vorkommen.\r\n\r\n"
                          "Markieren Sie bitte alle Erweiterungen die berücksicht werden sollen. ");
}

QStringList ExtensionChoiceDialog::checkedExtensions() const
{
    QStringList result;
    // Rows are walked in order, so the result keeps list order. It is empty when nothing is
    // ticked.
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem *item = m_list->item(row);
        if (item->checkState() == Qt::Checked)
            result.append(item->text());
    }
    return result;
}

void ExtensionChoiceDialog::setAllChecked(bool checked)
{
    // Every row is set, whatever its current state.
    for (int row = 0; row < m_list->count(); ++row)
        m_list->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

} // namespace loftwing
