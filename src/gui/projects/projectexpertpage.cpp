#include "gui/projects/projectexpertpage.h"

#include "core/base/messages.h"
#include "core/projects/projectfieldcorrections.h"
#include "core/projects/projectfields.h"
#include "core/projects/projectform.h"
#include "gui/client/permissionsdialog.h"
#include "gui/projects/fieldexit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace loftwing {

namespace {

constexpr int kExtensionsColumn = 0;
constexpr int kAttributeColumn = 1;

QTreeWidgetItem *attributeItem(const AttributeRow &row)
{
    auto *item = new QTreeWidgetItem({row.extensions, row.attribute});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
    item->setCheckState(kExtensionsColumn, row.checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

QLabel *redLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: red"));
    return label;
}

} // namespace

ProjectExpertPage::ProjectExpertPage(Messages &messages, MessagePresenter &presenter, QWidget *parent)
    : QWidget(parent), m_messages(messages), m_presenter(presenter)
{
    attributeRunner = [](PermissionsDialog &dialog) { return dialog.exec(); };
    const auto report = [this](const QString &problem) { m_messages.showInformation(problem, 5); };

    auto *layout = new QVBoxLayout(this);
    auto *warning = new QLabel(
        QStringLiteral("Diese Einstellungen sollten nur geändert werden, wenn Sie absolut wissen wozu sie dienen"), this);
    warning->setWordWrap(true);
    layout->addWidget(warning);

    auto *folderGroup = new QGroupBox(QStringLiteral("Attribute für neu erstellte Ordner"), this);
    auto *folderRow = new QHBoxLayout(folderGroup);
    m_fileAttributeBox = new QCheckBox(QStringLiteral("Attribute neu erstellter Ordner ändern nach"), folderGroup);
    m_fileAttributeBox->setObjectName(QStringLiteral("cbFattr"));
    m_fileAttributeEdit = new QLineEdit(QStringLiteral("705"), folderGroup);
    m_fileAttributeEdit->setObjectName(QStringLiteral("acFattr"));
    m_fileAttributeEdit->setReadOnly(true);
    m_fileAttributeEdit->setMaxLength(3);
    m_fileAttributeEdit->setMaximumWidth(m_fileAttributeEdit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    folderRow->addWidget(m_fileAttributeBox);
    folderRow->addWidget(m_fileAttributeEdit);
    folderRow->addWidget(button(QStringLiteral("ändern ..."), &ProjectExpertPage::changeFolderAttributes));
    folderRow->addStretch();
    layout->addWidget(folderGroup);

    layout->addWidget(redLabel(QStringLiteral("Die Datei-Erweiterungen wie HTML oder PHP müssen ohne Punkt geschrieben "
                                              "werden!"),
                               this));
    layout->addWidget(redLabel(QStringLiteral("Erweiterungen werden durch Komma getrennt!"), this));
    layout->addWidget(
        new QLabel(QStringLiteral("Attribute für Dateien mit den markierten Erweiterungen nach dem Upload ändern"), this));
    auto *tableRow = new QHBoxLayout;
    m_permissionsTable = new QTreeWidget(this);
    m_permissionsTable->setObjectName(QStringLiteral("ListView1"));
    m_permissionsTable->setHeaderLabels({QStringLiteral("Datei Erweiterungen"), QStringLiteral("Attribute")});
    m_permissionsTable->setRootIsDecorated(false);
    m_permissionsTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_permissionsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_permissionsTable->setContextMenuPolicy(Qt::NoContextMenu);
    m_permissionsTable->header()->setSectionResizeMode(kExtensionsColumn, QHeaderView::Stretch);
    tableRow->addWidget(m_permissionsTable, 1);
    auto *tableButtons = new QVBoxLayout;
    tableButtons->addWidget(button(QStringLiteral("Eintrag Editieren"), &ProjectExpertPage::editEntry));
    tableButtons->addWidget(button(QStringLiteral("Eintrag löschen"), &ProjectExpertPage::deleteEntries));
    tableButtons->addWidget(button(QStringLiteral("Eintrag einfügen"), &ProjectExpertPage::insertEntry));
    tableButtons->addWidget(button(QStringLiteral("Attribute ändern"), &ProjectExpertPage::changeFileAttributes));
    tableButtons->addStretch();
    tableRow->addLayout(tableButtons);
    layout->addLayout(tableRow, 1);

    auto *portGroup = new QGroupBox(QStringLiteral("Der Portbereich kann nur geändert werden beim Verbindungstyp DIREKT"),
                                    this);
    auto *ports = new QFormLayout(portGroup);
    m_portRangeStartEdit = numberField("acPortstart", 5);
    m_portRangeEndEdit = numberField("acPortEnd", 5);
    m_portStartLabel = new QLabel(QStringLiteral("Port Bereich Start"), portGroup);
    m_portEndLabel = new QLabel(QStringLiteral("Port Bereich Ende"), portGroup);
    ports->addRow(m_portStartLabel, m_portRangeStartEdit);
    ports->addRow(m_portEndLabel, m_portRangeEndEdit);
    layout->addWidget(portGroup);

    auto *bandGroup = new QGroupBox(
        QStringLiteral("Die Bandbreite kann limitiert werden, wenn man z.B. mit Voice over IP telefoniert"), this);
    auto *band = new QFormLayout(bandGroup);
    m_bandLimitEdit = numberField("acBandLimit", 7);
    band->addRow(QStringLiteral("Band Limit in KB"), m_bandLimitEdit);
    // The limit holds for all connections of an upload together.
    m_parallelTransfersBox = new QSpinBox(bandGroup);
    m_parallelTransfersBox->setObjectName(QStringLiteral("parallelTransfers"));
    m_parallelTransfersBox->setRange(projectfields::kMinimumParallelTransfers, projectfields::kMaximumParallelTransfers);
    band->addRow(QStringLiteral("Parallele Übertragungen"), m_parallelTransfersBox);
    layout->addWidget(bandGroup);

    onFieldLeft(m_portRangeStartEdit, [this, report] { checkNumberField(m_portRangeStartEdit, "PortStart", report); });
    onFieldLeft(m_portRangeEndEdit, [this, report] { checkNumberField(m_portRangeEndEdit, "PortEnd", report); });
    onFieldLeft(m_bandLimitEdit, [this, report] { checkNumberField(m_bandLimitEdit, "BandLimit", report); });
    onFieldLeft(m_fileAttributeEdit, [this] { m_fileAttributeEdit->setText(fieldcorrections::attributeText(m_fileAttributeEdit->text())); });
}

QLineEdit *ProjectExpertPage::numberField(const char *name, int digits)
{
    auto *field = new QLineEdit(QStringLiteral("0"), this);
    field->setObjectName(QLatin1String(name));
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,%1}").arg(digits)), field));
    return field;
}

QPushButton *ProjectExpertPage::button(const QString &caption, void (ProjectExpertPage::*slot)())
{
    auto *pushButton = new QPushButton(caption, this);
    connect(pushButton, &QPushButton::clicked, this, slot);
    return pushButton;
}

void ProjectExpertPage::setPortRangeEnabled(bool enabled)
{
    for (QWidget *widget : {static_cast<QWidget *>(m_portRangeStartEdit), static_cast<QWidget *>(m_portRangeEndEdit),
                            static_cast<QWidget *>(m_portStartLabel), static_cast<QWidget *>(m_portEndLabel)})
        widget->setEnabled(enabled);
}

void ProjectExpertPage::showForm(const ProjectForm &form)
{
    m_fileAttributeBox->setChecked(form.changeFolderAttribute);
    m_fileAttributeEdit->setText(form.folderAttribute);
    m_permissionsTable->clear();
    for (const AttributeRow &row : form.attributeRows)
        m_permissionsTable->addTopLevelItem(attributeItem(row));
    m_portRangeStartEdit->setText(QString::number(form.portStart));
    m_portRangeEndEdit->setText(QString::number(form.portEnd));
    m_bandLimitEdit->setText(QString::number(form.bandLimit));
    m_parallelTransfersBox->setValue(form.parallelTransfers);
}

void ProjectExpertPage::collect(ProjectForm &form)
{
    form.changeFolderAttribute = m_fileAttributeBox->isChecked();
    form.folderAttribute = m_fileAttributeEdit->text();
    form.attributeRows.clear();
    for (int index = 0; index < m_permissionsTable->topLevelItemCount(); ++index) {
        const QTreeWidgetItem *item = m_permissionsTable->topLevelItem(index);
        form.attributeRows.append({item->checkState(kExtensionsColumn) == Qt::Checked,
                                   item->text(kExtensionsColumn).trimmed(), item->text(kAttributeColumn).trimmed()});
    }
    form.portStart = m_portRangeStartEdit->text().toInt();
    form.portEnd = m_portRangeEndEdit->text().toInt();
    form.bandLimit = fieldcorrections::bandLimit(m_bandLimitEdit->text().toInt());
    m_bandLimitEdit->setText(QString::number(form.bandLimit));
    form.parallelTransfers = m_parallelTransfersBox->value();
}

void ProjectExpertPage::editEntry()
{
    QTreeWidgetItem *item = m_permissionsTable->currentItem();
    if (item && item->isSelected())
        m_permissionsTable->editItem(item, kExtensionsColumn);
}

void ProjectExpertPage::deleteEntries()
{
    qDeleteAll(m_permissionsTable->selectedItems());
}

void ProjectExpertPage::insertEntry()
{
    m_permissionsTable->clearSelection();
    QTreeWidgetItem *item = attributeItem({false, QString(), QStringLiteral("604")});
    m_permissionsTable->addTopLevelItem(item);
    m_permissionsTable->setCurrentItem(item);
    item->setSelected(true);
    m_permissionsTable->editItem(item, kExtensionsColumn);
}

QString ProjectExpertPage::askAttribute(const QString &attribute, bool folderMode, const QString &buttonCaption)
{
    PermissionsDialog dialog(this, &m_presenter);
    dialog.setFolderMode(folderMode);
    dialog.setPermissionText(fieldcorrections::permissionText(attribute));
    if (!buttonCaption.isEmpty())
        dialog.setButtonCaption(buttonCaption);
    if (attributeRunner(dialog) != QDialog::Accepted)
        return {};
    return dialog.octalText();
}

void ProjectExpertPage::changeFolderAttributes()
{
    const QString chosen = askAttribute(m_fileAttributeEdit->text(), true, QStringLiteral("Übernehmen"));
    if (!chosen.isEmpty())
        m_fileAttributeEdit->setText(chosen);
}

void ProjectExpertPage::changeFileAttributes()
{
    const QList<QTreeWidgetItem *> selected = m_permissionsTable->selectedItems();
    if (selected.isEmpty()) {
        m_messages.showInformation(QStringLiteral("Es muss ein Eintrag markiert sein"));
        return;
    }
    const QString chosen = askAttribute(selected.constFirst()->text(kAttributeColumn), false, {});
    if (chosen.isEmpty())
        return;
    for (QTreeWidgetItem *item : selected)
        item->setText(kAttributeColumn, chosen);
}

} // namespace loftwing
