#pragma once

#include "core/filelist/exclusionnamelist.h"
#include "core/workspace/exclusionupdate.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class QTreeView;

namespace loftwing {

class ExclusionTreeModel;
class Messages;
class SettingsStore;

// "Loftwing  Ausschluss verwalten": the user decides which folders below the root folder, which
// folder names anywhere and which file names or patterns are left out of the file list, and
// whether the files directly in the root folder are. "Übernehmen" closes with OK and choice()
// holds the choice; "Abbrechen" and the close button leave everything as it was.
class ExclusionEditorDialog : public QDialog
{
    Q_OBJECT
public:
    // The window placement is read from and written to store.
    ExclusionEditorDialog(SettingsStore &store, Messages &messages, QWidget *parent = nullptr);

    // The designed size; the window may not be made smaller.
    static constexpr QSize kDesignedSize{640, 460};
    static constexpr QSize kMinimumSize{541, 332};
    // Where the window placement and the page shown last are kept.
    static QString settingsKey();

    // Reads the folders below the root folder (with a trailing "/") and shows the exclusions:
    // the folder tree on the first page, the folder names, the names ticked, the root-file flag.
    void showRules(const QString &rootFolder, const ExclusionChoice &choice);

    // The choice after "Übernehmen": the folder list built from the tree, the ticked names and
    // the root-file flag.
    const ExclusionChoice &choice() const { return m_result; }

public slots:
    // "Übernehmen": takes the typed names, builds the folder list and closes with OK.
    void accept() override;
    void done(int result) override;

    // "Erweitern": the selected node (the top node when none is) with all its descendants.
    void expandSelected();
    // "Reduzieren": collapses the selected node with all its descendants; the top node stays
    // open by one level.
    void collapseSelected();
    // The text of the name field as names: added to the list and ticked.
    void takeNameInput();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildFolderPage();
    QWidget *buildFolderNamePage();
    QWidget *buildNamePage();
    void buildMenu();
    void showExplanation(int page);
    void clearFolderNameOptions();
    void applyFolderNameOption(bool exclude);
    void showNames();
    void restorePlacement();
    void savePlacement();
    void openHelp();

    SettingsStore &m_store;
    Messages &m_messages;
    ExclusionTreeModel *m_treeModel = nullptr;
    ExclusionNameList m_names;
    ExclusionChoice m_result;

    QPlainTextEdit *m_explanation = nullptr;
    QTabWidget *m_pages = nullptr;
    QTreeView *m_tree = nullptr;
    QComboBox *m_folderName = nullptr;
    QRadioButton *m_excludeFolderName = nullptr;
    QRadioButton *m_includeFolderName = nullptr;
    QCheckBox *m_root = nullptr;
    QLineEdit *m_nameInput = nullptr;
    QListWidget *m_nameList = nullptr;
};

} // namespace loftwing
