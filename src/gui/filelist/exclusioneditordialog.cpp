#include "gui/filelist/exclusioneditordialog.h"

#include "core/base/messages.h"
#include "core/base/programfolders.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/base/windowplacement.h"
#include "gui/filelist/exclusiontreemodel.h"
#include "gui/widgets/helpfile.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace loftwing {

namespace {

const QString kPage = QStringLiteral("Page");

// The explanation shown above the pages, one per page.
const QString kExplanations[] = {
    QStringLiteral("Wählen Sie welche Ordner nicht in der Dateiliste berücksichtigt werden sollen und markieren "
                   "diesen in der Markierungsbox vor dem Ordnersysmbol. Wird ein Ordner markiert, werden auch alle "
                   "Unterordner dieses Ordners nicht in der Dateiliste berücksichtigt. Ausgeschlossene Ordner werden "
                   "rot dargestellt."),
    QStringLiteral("Geben Sie einen Ordnernamen ein - oder wählen diesen aus der Liste - und dann die Option, ob "
                   "Ordner mit diesem Namen berücksichtigt werden sollen. Vorsicht bei der Option \"Dateien im "
                   "Stammordner\", die ist nur für erfahrene Anwender mit Multi-Domanis."),
    QStringLiteral("Geben Sie den Dateinamen ein, der nicht in der Dateiliste berücksichtigt werden soll.Achtung ! "
                   "Dieser Dateiname gilt in allen Ordnern. Wildcards sind erlaubt. (*.bak)Um einen Dateinamen wieder "
                   "zu berücksichtigen demarkieren Sie die Kontrollbox vor dem Namen."),
};

} // namespace

ExclusionEditorDialog::ExclusionEditorDialog(SettingsStore &store, Messages &messages, QWidget *parent)
    : QDialog(parent), m_store(store), m_messages(messages)
{
    setObjectName(QStringLiteral("Ausschluss"));
    setWindowTitle(QStringLiteral("Loftwing  Ausschluss verwalten"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    setMinimumSize(kMinimumSize);
    resize(kDesignedSize);

    m_explanation = new QPlainTextEdit(this);
    m_explanation->setObjectName(QStringLiteral("explanation"));
    m_explanation->setReadOnly(true);
    m_explanation->setMaximumHeight(80);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->addTab(buildFolderPage(), QStringLiteral("Ordner Ansicht"));
    m_pages->addTab(buildFolderNamePage(), QStringLiteral("Ordner Namen und Stammordner"));
    m_pages->addTab(buildNamePage(), QStringLiteral("Dateinamen"));
    connect(m_pages, &QTabWidget::currentChanged, this, &ExclusionEditorDialog::showExplanation);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_explanation);
    layout->addWidget(m_pages, 1);
    buildMenu();
    showExplanation(0);
    restorePlacement();
}

QString ExclusionEditorDialog::settingsKey()
{
    return settingskeys::Base + QStringLiteral("\\Ausschluss");
}

QWidget *ExclusionEditorDialog::buildFolderPage()
{
    auto *page = new QWidget(this);
    auto *toolBar = new QToolBar(page);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *expand = new QAction(QStringLiteral("Erweitern"), page);
    expand->setObjectName(QStringLiteral("aErweitern"));
    connect(expand, &QAction::triggered, this, &ExclusionEditorDialog::expandSelected);
    auto *collapse = new QAction(QStringLiteral("Reduzieren"), page);
    collapse->setObjectName(QStringLiteral("aReduzieren"));
    connect(collapse, &QAction::triggered, this, &ExclusionEditorDialog::collapseSelected);
    toolBar->addAction(expand);
    toolBar->addAction(collapse);

    m_treeModel = new ExclusionTreeModel(this);
    m_tree = new QTreeView(page);
    m_tree->setObjectName(QStringLiteral("Tree1"));
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setModel(m_treeModel);
    m_tree->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_tree->addAction(expand);
    m_tree->addAction(collapse);
    // The top node stays open.
    connect(m_tree, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        if (index == m_treeModel->topIndex())
            m_tree->expand(index);
    });

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(toolBar);
    layout->addWidget(m_tree, 1);
    return page;
}

QWidget *ExclusionEditorDialog::buildFolderNamePage()
{
    auto *page = new QWidget(this);
    auto *folderGroup = new QGroupBox(QStringLiteral("Wählen Sie einen Ordner aus der Liste Ihres Stammordners"), page);
    m_folderName = new QComboBox(folderGroup);
    m_folderName->setObjectName(QStringLiteral("folderName"));
    m_folderName->setEditable(true);
    m_folderName->setInsertPolicy(QComboBox::NoInsert);
    m_folderName->setContextMenuPolicy(Qt::NoContextMenu);
    m_folderName->lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    m_excludeFolderName = new QRadioButton(QStringLiteral("Ordnernamen nicht in der Dateiliste berücksichtigen"), folderGroup);
    m_excludeFolderName->setObjectName(QStringLiteral("rbOrdnerAus"));
    m_includeFolderName = new QRadioButton(QStringLiteral("Ordnernamen wieder in der Dateiliste berücksichtigen"), folderGroup);
    m_includeFolderName->setObjectName(QStringLiteral("rbOrdnerEin"));
    connect(m_folderName, &QComboBox::currentIndexChanged, this, &ExclusionEditorDialog::clearFolderNameOptions);
    connect(m_folderName, &QComboBox::editTextChanged, this, &ExclusionEditorDialog::clearFolderNameOptions);
    connect(m_excludeFolderName, &QRadioButton::clicked, this, [this] { applyFolderNameOption(true); });
    connect(m_includeFolderName, &QRadioButton::clicked, this, [this] { applyFolderNameOption(false); });
    auto *folderLayout = new QVBoxLayout(folderGroup);
    folderLayout->addWidget(m_folderName);
    folderLayout->addWidget(m_excludeFolderName);
    folderLayout->addWidget(m_includeFolderName);

    auto *rootGroup = new QGroupBox(QStringLiteral("Dateien im Stammordner"), page);
    m_root = new QCheckBox(QStringLiteral("Dateien im Stammordner nicht in der Dateiliste berücksichtigen."), rootGroup);
    m_root->setObjectName(QStringLiteral("Root1"));
    connect(m_root, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            m_messages.showInformation(QStringLiteral("Achtung! Es werden keine Dateien aus dem Root-Ordner \r\nberücksichtigt."));
    });
    auto *rootLayout = new QVBoxLayout(rootGroup);
    rootLayout->addWidget(m_root);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(folderGroup);
    layout->addWidget(rootGroup);
    layout->addStretch(1);
    return page;
}

QWidget *ExclusionEditorDialog::buildNamePage()
{
    auto *page = new QWidget(this);
    m_nameInput = new QLineEdit(page);
    m_nameInput->setObjectName(QStringLiteral("nameInput"));
    m_nameInput->setContextMenuPolicy(Qt::NoContextMenu);
    m_nameInput->installEventFilter(this);
    connect(m_nameInput, &QLineEdit::returnPressed, this, &ExclusionEditorDialog::takeNameInput);
    auto *enter = new QPushButton(QStringLiteral("Name eintragen"), page);
    enter->setObjectName(QStringLiteral("btNameEintragen"));
    enter->setAutoDefault(false);
    connect(enter, &QPushButton::clicked, this, &ExclusionEditorDialog::takeNameInput);

    m_nameList = new QListWidget(page);
    m_nameList->setObjectName(QStringLiteral("lbNamen"));
    QPalette palette = m_nameList->palette();
    palette.setColor(QPalette::Text, Qt::red);
    m_nameList->setPalette(palette);
    connect(m_nameList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        m_names.setTicked(m_nameList->row(item), item->checkState() == Qt::Checked);
    });

    auto *inputRow = new QHBoxLayout;
    inputRow->addWidget(m_nameInput, 1);
    inputRow->addWidget(enter);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(inputRow);
    layout->addWidget(m_nameList, 1);
    return page;
}

void ExclusionEditorDialog::buildMenu()
{
    auto *menuBar = new QMenuBar(this);
    const auto add = [this, menuBar](const char *name, const QString &caption, const QKeySequence &keys,
                                     const QString &hint) {
        QAction *action = menuBar->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(keys);
        action->setStatusTip(hint);
        action->setToolTip(hint);
        addAction(action);
        return action;
    };
    connect(add("aUebernehmen", QStringLiteral("Übernehmen"), QKeySequence(Qt::ALT | Qt::Key_F4),
                QStringLiteral("Angaben übernehmen und Ausschlussverwaltung beenden")),
            &QAction::triggered, this, &ExclusionEditorDialog::accept);
    connect(add("aAbbrechen", QStringLiteral("Abbrechen"), QKeySequence(Qt::ALT | Qt::Key_X),
                QStringLiteral("Eingaben nicht übernehmen und Ausschlussverwaltung beenden")),
            &QAction::triggered, this, &ExclusionEditorDialog::reject);
    connect(add("aHilfe", QStringLiteral("Hilfe"), QKeySequence(Qt::Key_F1), {}), &QAction::triggered, this, &ExclusionEditorDialog::openHelp);
    layout()->setMenuBar(menuBar);
}

void ExclusionEditorDialog::showRules(const QString &rootFolder, const ExclusionChoice &choice)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ExclusionFolderTree tree = ExclusionFolderTree::read(rootFolder, choice.folders);
    const QStringList folderNames = tree.folderNames();
    m_treeModel->setTree(std::move(tree));
    QApplication::restoreOverrideCursor();
    if (m_treeModel->rowCount() > 0)
        m_tree->expand(m_treeModel->topIndex());

    m_folderName->clear();
    m_folderName->addItems(folderNames);
    m_folderName->setCurrentIndex(folderNames.isEmpty() ? -1 : 0);
    clearFolderNameOptions();
    m_root->setChecked(choice.noRootFiles);
    m_names = ExclusionNameList(choice.names);
    showNames();
    m_pages->setCurrentIndex(0);
    showExplanation(0);
}

void ExclusionEditorDialog::showExplanation(int page)
{
    if (page >= 0 && page < int(std::size(kExplanations)))
        m_explanation->setPlainText(kExplanations[page]);
}

void ExclusionEditorDialog::expandSelected()
{
    QModelIndex selected = m_tree->currentIndex();
    if (!selected.isValid()) {
        selected = m_treeModel->topIndex();
        m_tree->setCurrentIndex(selected);
    }
    if (selected.isValid())
        m_tree->expandRecursively(selected);
}

void ExclusionEditorDialog::collapseSelected()
{
    const QModelIndex selected = m_tree->currentIndex();
    if (!selected.isValid())
        return;
    // Only open nodes are visited: a large closed tree costs nothing.
    std::vector<QModelIndex> pending{selected};
    while (!pending.empty()) {
        const QModelIndex index = pending.back();
        pending.pop_back();
        if (!m_tree->isExpanded(index))
            continue;
        for (int row = 0; row < m_treeModel->rowCount(index); ++row)
            pending.push_back(m_treeModel->index(row, 0, index));
        m_tree->collapse(index);
    }
    if (selected == m_treeModel->topIndex())
        m_tree->expand(selected);
}

void ExclusionEditorDialog::clearFolderNameOptions()
{
    for (QRadioButton *option : {m_excludeFolderName, m_includeFolderName}) {
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
    }
}

void ExclusionEditorDialog::applyFolderNameOption(bool exclude)
{
    const QString name = m_folderName->currentText().trimmed();
    if (name.isEmpty())
        return;
    if (m_folderName->findText(name, Qt::MatchFixedString) < 0)
        m_messages.showInformation(QStringLiteral("Es gibt kein Verzeichnis mit dem Namen ") + name);
    else
        m_treeModel->setTickedByName(name, exclude);
    m_messages.showInformation(QStringLiteral("Alle Ordner mit dem Namen ") + name
                     + (exclude ? QStringLiteral(" werden in der Dateiliste nicht berücksichtig.")
                                : QStringLiteral(" werden in der Dateiliste berücksichtig.")));
}

void ExclusionEditorDialog::takeNameInput()
{
    m_names.takeInput(m_nameInput->text());
    showNames();
}

void ExclusionEditorDialog::showNames()
{
    const QSignalBlocker blocker(m_nameList);
    m_nameList->clear();
    for (const ExclusionNameList::Entry &entry : m_names.entries()) {
        auto *item = new QListWidgetItem(entry.name, m_nameList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(entry.ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void ExclusionEditorDialog::accept()
{
    takeNameInput();
    m_result.folders = m_treeModel->tree().excludedFolders();
    m_result.names = m_names.tickedNames();
    m_result.noRootFiles = m_root->isChecked();
    QDialog::accept();
}

void ExclusionEditorDialog::done(int result)
{
    savePlacement();
    QDialog::done(result);
}

void ExclusionEditorDialog::keyPressEvent(QKeyEvent *event)
{
    // The dialog closes only through its menu and its close button: Escape would throw away
    // what was chosen.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ExclusionEditorDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_nameInput && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        m_nameInput->clear();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ExclusionEditorDialog::restorePlacement()
{
    if (!m_store.keyExists(settingsKey()))
        return;
    const WindowPlacement placement = WindowPlacement::read(m_store, settingsKey(), kDesignedSize);
    if (placement.state == WindowPlacement::Maximized) {
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    setGeometry(placement.bounds);
}

void ExclusionEditorDialog::savePlacement()
{
    const WindowPlacement::State state = isMaximized()   ? WindowPlacement::Maximized
                                         : isMinimized() ? WindowPlacement::Minimized
                                                         : WindowPlacement::Normal;
    // A placement that cannot be stored is not worth a message.
    SettingsStore::Batch batch(m_store);
    WindowPlacement::write(m_store, settingsKey(), state, normalGeometry());
    m_store.writeInteger(settingsKey(), kPage, quint32(m_pages->currentIndex()));
}

void ExclusionEditorDialog::openHelp()
{
    openHelpTopic(m_messages, QString::fromLatin1(helptopic::kExclusions));
}

} // namespace loftwing
