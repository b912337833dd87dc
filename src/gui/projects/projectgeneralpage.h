#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace loftwing {

class Messages;
struct ProjectForm;

// The project manager's first page " Loftwing ": the local root folder (changed only through
// the folder choice, which the dialog runs) and the options of the file list and the upload.
class ProjectGeneralPage : public QWidget
{
    Q_OBJECT
public:
    ProjectGeneralPage(Messages &messages, QWidget *parent = nullptr);

    void showForm(const ProjectForm &form);
    void collect(ProjectForm &form) const;

    QString rootFolder() const { return m_root; }
    void setRootFolder(const QString &folder);
    QPushButton *changeRootButton() const { return m_changeRoot; }
    QLineEdit *asciiExtensionsEdit() const { return m_asciiExtensionsEdit; }

    // SFTP transfers every file as it is: the ASCII list then has no meaning.
    void setAsciiListEnabled(bool enabled);

signals:
    // "ändern ..." beside the root folder.
    void rootChangeRequested();

private:
    QCheckBox *addBox(const char *name, const QString &caption);

    Messages &m_messages;
    QString m_root;
    QLabel *m_rootFolderLabel = nullptr;
    QPushButton *m_changeRoot = nullptr;
    QCheckBox *m_checkAfterLoadingBox = nullptr;
    QCheckBox *m_removeLostFilesBox = nullptr;
    QCheckBox *m_confirmSizeBox = nullptr;
    QCheckBox *m_noTemporaryFilesBox = nullptr;
    QCheckBox *m_deleteBeforeUploadBox = nullptr;
    QLabel *m_asciiLabel = nullptr;
    QLineEdit *m_asciiExtensionsEdit = nullptr;
};

} // namespace loftwing
