#include "gui/projects/projectdialuppage.h"

#include "core/base/messages.h"
#include "core/projects/projectform.h"
#include "core/transfer/dialupsession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace loftwing {

ProjectDialUpPage::ProjectDialUpPage(Messages &messages, DialUpSession *dialUp, QWidget *parent)
    : QWidget(parent), m_messages(messages), m_dialUp(dialUp)
{
    if (m_dialUp && m_dialUp->hasComponent())
        m_entries = m_dialUp->entries();

    auto *layout = new QVBoxLayout(this);
    auto *explanation = new QLabel(
        QStringLiteral("Legen Sie bitte fest, ob die Verbindung über ein Modem hergestellt werden soll. Ist kein "
                       "DFÜ-Netzwerk eingerichtet, wird automatisch die Verbindung benutzt mit der sich sonstige "
                       "Programme mit dem Internet verbinden. [ Browser, Mail ]"),
        this);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    m_useDialUpBox =
        new QCheckBox(QStringLiteral("Kein Modem sondern LAN oder sonstige Verbindung nutzen (Router etc.)"), this);
    m_useDialUpBox->setObjectName(QStringLiteral("cbUseDUN"));
    layout->addWidget(m_useDialUpBox);

    m_modemGroup = new QGroupBox(this);
    m_modemGroup->setObjectName(QStringLiteral("gbModem"));
    auto *modem = new QFormLayout(m_modemGroup);
    m_connlist = new QComboBox(m_modemGroup);
    m_connlist->setObjectName(QStringLiteral("connlist"));
    m_connlist->addItems(m_entries);
    m_connUser = new QLineEdit(m_modemGroup);
    m_connUser->setObjectName(QStringLiteral("connUser"));
    m_connPw = new QLineEdit(m_modemGroup);
    m_connPw->setObjectName(QStringLiteral("connPw"));
    m_connPw->setEchoMode(QLineEdit::Password);
    m_dialUpWaitSeconds = new QSpinBox(m_modemGroup);
    m_dialUpWaitSeconds->setObjectName(QStringLiteral("acWarte"));
    m_dialUpWaitSeconds->setRange(0, 30);
    m_dialUpWaitSeconds->setValue(3);
    m_hangUpAfterRunBox =
        new QCheckBox(QStringLiteral("Modem-Verbindung trennen, wenn das Programm beendet wird"), m_modemGroup);
    m_hangUpAfterRunBox->setObjectName(QStringLiteral("cbAutoDisconnect"));
    modem->addRow(QStringLiteral("DFÜ Verbindung"), m_connlist);
    modem->addRow(QStringLiteral("Username"), m_connUser);
    modem->addRow(QStringLiteral("Kennwort"), m_connPw);
    modem->addRow(QStringLiteral("Pause vor Anwahl"), m_dialUpWaitSeconds);
    modem->addRow(m_hangUpAfterRunBox);
    layout->addWidget(m_modemGroup);
    layout->addStretch();

    if (hasEntries()) {
        m_connlist->setCurrentIndex(0);
        fillCredentials(m_entries.constFirst());
    } else {
        m_modemGroup->setEnabled(false);
    }
    connect(m_useDialUpBox, &QCheckBox::toggled, this, &ProjectDialUpPage::useDialUpToggled);
    connect(m_connlist, &QComboBox::activated, this, [this](int index) { fillCredentials(m_connlist->itemText(index)); });
}

void ProjectDialUpPage::fillCredentials(const QString &entry)
{
    m_connUser->clear();
    m_connPw->clear();
    if (!m_dialUp)
        return;
    const DialUpCredentials stored = m_dialUp->storedCredentials(entry);
    m_connUser->setText(stored.user);
    m_connPw->setText(stored.password);
}

void ProjectDialUpPage::useDialUpToggled(bool noModem)
{
    if (!noModem && !hasEntries()) {
        const bool byUser = m_useDialUpBox->hasFocus();
        {
            const QSignalBlocker blocker(m_useDialUpBox);
            m_useDialUpBox->setChecked(true);
        }
        noModem = true;
        if (byUser)
            m_messages.showInformation(QStringLiteral("Keine DFÜ-Verbindung unter Windows eingerichtet!\r\rDie Einstellung kann "
                                            "nicht geändert werden.\r\rBitte richten Sie zuerst eine DFÜ-Verbindung "
                                            "ein."),
                             5);
    }
    m_modemGroup->setEnabled(!noModem);
}

void ProjectDialUpPage::useNoModem()
{
    m_useDialUpBox->setChecked(true);
    useDialUpToggled(true);
}

void ProjectDialUpPage::showForm(const ProjectForm &form)
{
    m_loadedEntry = form.dialUpEntry;
    m_connlist->setCurrentIndex(m_entries.indexOf(form.dialUpEntry));
    m_connUser->setText(form.dialUpUser);
    m_connPw->setText(form.dialUpPassword);
    m_dialUpWaitSeconds->setValue(form.dialPause);
    m_hangUpAfterRunBox->setChecked(form.hangUpAtEnd);
    m_useDialUpBox->setChecked(form.noModem);
    useDialUpToggled(form.noModem);
}

void ProjectDialUpPage::collect(ProjectForm &form) const
{
    form.noModem = m_useDialUpBox->isChecked();
    // A profile that is not on this system stays as the project named it.
    form.dialUpEntry = m_connlist->currentIndex() >= 0 ? m_connlist->currentText() : m_loadedEntry;
    form.dialUpUser = m_connUser->text();
    form.dialUpPassword = m_connPw->text();
    form.dialPause = m_dialUpWaitSeconds->value();
    form.hangUpAtEnd = m_hangUpAfterRunBox->isChecked();
}

} // namespace loftwing
