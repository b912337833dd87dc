#pragma once

#include "core/base/messages.h"
#include "core/projects/projectconfig.h"
#include "gui/projects/homepagefolderbrowser.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class QValidator;

namespace loftwing {

// The small dialog through which a new project gets its name, its local root folder, the
// protocol and the login details of its server (for SFTP also a key file). The caller fills in
// the names of the existing projects and a proposed name, and on Accepted reads the fields.
class FirstProjectWizard : public QDialog
{
    Q_OBJECT
public:
    explicit FirstProjectWizard(MessagePresenter &presenter, QWidget *parent = nullptr);

    // The names the project name must not repeat (in any letter case).
    void setExistingNames(const QStringList &names) { m_existingNames = names; }

    QLineEdit *projectNameEdit() const { return m_projectNameEdit; }               // project name
    QLineEdit *rootFolderEdit() const { return m_rootFolderEdit; }               // root folder
    QLineEdit *host() const { return m_host; }                 // server address
    QLineEdit *userEdit() const { return m_userEdit; }         // user name
    QLineEdit *passwordEdit() const { return m_passwordEdit; } // password
    QComboBox *protocolBox() const { return m_protocolBox; }   // "FTP" or "SFTP (SSH)"
    QLineEdit *keyFileEdit() const { return m_keyFileEdit; }   // SFTP: private key file
    QToolButton *keyFileButton() const { return m_keyFileButton; }
    ServerProtocol protocol() const;
    QToolButton *folderButton() const { return m_folderButton; }
    QPushButton *acceptButton() const { return m_accept; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Opens the folder browser; replaced by tests.
    FolderChooser folderChooser;
    // Opens the file dialog for the key file in ~/.ssh; the chosen file or empty. Replaced by tests.
    std::function<QString()> keyFileChooser;

    // Trims the project name; a name that exists already or holds a character not allowed in
    // file names is refused with a message and emptied. False when it was refused.
    bool checkProjectName();
    // "Übernehmen": closes with OK when name and the four details are given (with SFTP the
    // password may stay empty: the key file or the agent can stand in for it).
    void takeOver();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildForm();
    void chooseRootFolder();
    void checkRootFolder();
    // Shows the key file only for SFTP.
    void applyProtocol();

    Messages m_messages;
    QStringList m_existingNames;
    QLineEdit *m_projectNameEdit = nullptr;
    QLineEdit *m_rootFolderEdit = nullptr;
    QLineEdit *m_host = nullptr;
    QLineEdit *m_userEdit = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QFormLayout *m_loginForm = nullptr;
    QComboBox *m_protocolBox = nullptr;
    QWidget *m_keyFileRow = nullptr;
    QLineEdit *m_keyFileEdit = nullptr;
    QToolButton *m_keyFileButton = nullptr;
    QToolButton *m_folderButton = nullptr;
    QPushButton *m_accept = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_choosing = false;
};

// The validator of the server address fields: letters A to Z in both cases, digits, "." and
// "-", and the German umlauts when withUmlauts is set.
QValidator *hostNameValidator(QObject *parent, bool withUmlauts);

} // namespace loftwing
