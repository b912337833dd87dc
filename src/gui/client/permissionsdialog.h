#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace loftwing {

class MessagePresenter;

// The dialog for UNIX permission bits: nine check boxes in the groups "Anwender", "Gruppe" and
// "Sonstige" and the octal code of "chmod", kept in step with each other. It only edits the
// permission text ("rw- r-- r--") and the code; the caller sends them to the server.
//
// Callers set the folder mode, the permission text and, if they like, the caption of the button
// "Attribute ändern", show the dialog modally, and on Accepted read octalText(): three octal
// digits. In folder mode a code that takes away the owner's read or write right asks first.
class PermissionsDialog : public QDialog
{
    Q_OBJECT
public:
    // The warning question is shown as a message box over the dialog unless another presenter
    // is given (tests answer it).
    explicit PermissionsDialog(QWidget *parent = nullptr, MessagePresenter *presenter = nullptr);
    ~PermissionsDialog() override;

    bool folderMode() const { return m_folderMode; }
    void setFolderMode(bool folderMode) { m_folderMode = folderMode; }
    // The permission text: 11 characters, owner, group and others as "rwx" with "-" for a flag
    // not set, a blank between the groups. An empty text counts as "--- --- ---" when shown.
    QString permissionText() const { return m_permissionText; }
    void setPermissionText(const QString &text) { m_permissionText = text; }
    void setButtonCaption(const QString &caption);

    // The content of the octal field.
    QString octalText() const;

    // The hints shown in the text area at the top, as the program words them.
    static QString ownerHint();
    static QString groupHint();
    static QString othersHint();
    static QString octalHint();
    static QString folderWarningText();

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildGroup(int group, const QString &title, const QString &hint);
    // Ticks the boxes and fills the octal field from the permission text.
    void showPermissionText();
    // Reads the octal field into the permission text.
    void takeOctalField();
    void boxClicked(int flag, bool checked);
    void changeClicked();

    std::unique_ptr<MessagePresenter> m_ownPresenter;
    MessagePresenter *m_presenter = nullptr;
    bool m_folderMode = false;
    QString m_permissionText;
    std::array<QCheckBox *, 9> m_boxes{};
    QLineEdit *m_octal = nullptr;
    QPlainTextEdit *m_hint = nullptr;
    QPushButton *m_change = nullptr;
};

} // namespace loftwing
