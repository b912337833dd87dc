#pragma once

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;

namespace loftwing {

class DialUpSession;
class Messages;
struct ProjectForm;

// The project manager's page "LAN und Modem": whether the project dials before it connects, and
// with which dial-up profile, user name, password and pause.
class ProjectDialUpPage : public QWidget
{
    Q_OBJECT
public:
    // Without a session, or one without dial-up profiles, the modem group stays disabled.
    ProjectDialUpPage(Messages &messages, DialUpSession *dialUp, QWidget *parent = nullptr);

    void showForm(const ProjectForm &form);
    void collect(ProjectForm &form) const;

    bool hasEntries() const { return !m_entries.isEmpty(); }
    // Ticks "Kein Modem ..." (a new project connects without dialling).
    void useNoModem();

    QCheckBox *useDialUpBox() const { return m_useDialUpBox; }
    QGroupBox *modemGroup() const { return m_modemGroup; }
    QComboBox *connlist() const { return m_connlist; }
    QLineEdit *connUser() const { return m_connUser; }
    QLineEdit *connPw() const { return m_connPw; }

private:
    void useDialUpToggled(bool noModem);
    void fillCredentials(const QString &entry);

    Messages &m_messages;
    DialUpSession *m_dialUp;
    QStringList m_entries;
    QString m_loadedEntry;
    QCheckBox *m_useDialUpBox = nullptr;
    QGroupBox *m_modemGroup = nullptr;
    QComboBox *m_connlist = nullptr;
    QLineEdit *m_connUser = nullptr;
    QLineEdit *m_connPw = nullptr;
    QSpinBox *m_dialUpWaitSeconds = nullptr;
    QCheckBox *m_hangUpAfterRunBox = nullptr;
};

} // namespace loftwing
