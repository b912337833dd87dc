#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace loftwing {

class MessagePresenter;
class Messages;
class PermissionsDialog;
struct ProjectForm;

// The project manager's page "Experten Einstellungen": the attributes of new server folders,
// the table of attribute rules by file extension, the local data port range, the band limit and
// how many connections an upload may use at once.
class ProjectExpertPage : public QWidget
{
    Q_OBJECT
public:
    ProjectExpertPage(Messages &messages, MessagePresenter &presenter, QWidget *parent = nullptr);

    void showForm(const ProjectForm &form);
    // Also raises a band limit of 1 or 2 to 3 in its field, which then shows what is stored.
    void collect(ProjectForm &form);

    // The port range applies to direct connections only.
    void setPortRangeEnabled(bool enabled);

    // Shows the attribute dialog modally and gives its result; replaced by tests.
    std::function<int(PermissionsDialog &)> attributeRunner;

    QLineEdit *fileAttributeEdit() const { return m_fileAttributeEdit; }
    QTreeWidget *permissionsTable() const { return m_permissionsTable; }
    QLineEdit *portRangeStartEdit() const { return m_portRangeStartEdit; }
    QLineEdit *portRangeEndEdit() const { return m_portRangeEndEdit; }
    QLineEdit *bandLimitEdit() const { return m_bandLimitEdit; }
    QSpinBox *parallelTransfersBox() const { return m_parallelTransfersBox; }

    // The buttons beside the table and beside the folder attributes.
    void editEntry();
    void deleteEntries();
    void insertEntry();
    void changeFileAttributes();
    void changeFolderAttributes();

private:
    QLineEdit *numberField(const char *name, int digits);
    QPushButton *button(const QString &caption, void (ProjectExpertPage::*slot)());
    // Shows PermissionsDialog for the attribute text; the chosen octal text, or empty when cancelled.
    QString askAttribute(const QString &attribute, bool folderMode, const QString &buttonCaption);

    Messages &m_messages;
    MessagePresenter &m_presenter;
    QCheckBox *m_fileAttributeBox = nullptr;
    QLineEdit *m_fileAttributeEdit = nullptr;
    QTreeWidget *m_permissionsTable = nullptr;
    QLabel *m_portStartLabel = nullptr;
    QLabel *m_portEndLabel = nullptr;
    QLineEdit *m_portRangeStartEdit = nullptr;
    QLineEdit *m_portRangeEndEdit = nullptr;
    QLineEdit *m_bandLimitEdit = nullptr;
    QSpinBox *m_parallelTransfersBox = nullptr;
};

} // namespace loftwing
