#include "gui/scheduler/schedulerdialog.h"

#include "core/base/messages.h"
#include "core/base/programfolders.h"
#include "gui/widgets/helpfile.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QVBoxLayout>

namespace loftwing {

namespace {

const QString kNoProjectTicked = QStringLiteral(
    "Welche denn?\r\n\r\nSie haben kein Projekt markiert. Markieren Sie zunächst links in der Liste\r\n"
    "welche Projekte automatisch ausgeführt werden sollen.");
const QString kTakeOverChanges =
    QStringLiteral("Die Einstellungen wurden geändert!\r\rSollen die Änderungen übernommen werden ?");
const QString kListHint = QStringLiteral("Nur markierte Projekte werden automatisch ausgeführt");
const QString kListPanelHint = QStringLiteral(
    "Markieren Sie die Projekte, die automatisch ausgeführt werden sollen. Nur diese werden beim Programmstart "
    "berücksichtig.");
const QString kTestHint = QStringLiteral("Dialog ansehen");

void setHint(QWidget *widget, const QString &hint)
{
    widget->setToolTip(hint);
    widget->setStatusTip(hint);
}

} // namespace

SchedulerDialog::SchedulerDialog(SettingsStore &store, Messages &messages, CountdownFunction countdown, QWidget *parent)
    : QDialog(parent), m_store(store), m_messages(messages), m_countdown(std::move(countdown))
{
    setObjectName(QStringLiteral("frmPlaner"));
    setWindowTitle(QStringLiteral("Projekt Zeitplaner"));

    auto *menuBar = new QMenuBar(this);
    QAction *help = menuBar->addAction(QStringLiteral("Hilfe"));
    help->setObjectName(QStringLiteral("Hilfe1"));
    help->setShortcut(QKeySequence(Qt::Key_F1));
    connect(help, &QAction::triggered, this, &SchedulerDialog::openHelp);
    QAction *quit = menuBar->addAction(QStringLiteral("Beenden"));
    quit->setObjectName(QStringLiteral("Beenden1"));
    connect(quit, &QAction::triggered, this, &SchedulerDialog::requestClose);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setSizeGripEnabled(false);

    auto *top = new QHBoxLayout;
    top->addWidget(buildProjectPanel(), 1);
    top->addWidget(buildRunPanel(), 1);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(top, 1);
    layout->addWidget(buildDialogGroup());
    layout->addWidget(m_statusBar);

    connect(m_modeBox, &QComboBox::currentIndexChanged, this, &SchedulerDialog::updateModeDependentFields);
    connect(m_activeBox, &QCheckBox::clicked, this, &SchedulerDialog::onActiveClicked);
    showFields(SchedulerSettings::read(m_store));
}

QWidget *SchedulerDialog::buildProjectPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("runPanel"));
    panel->setStatusTip(kListPanelHint);
    m_projectChecklist = new QListWidget(panel);
    m_projectChecklist->setObjectName(QStringLiteral("CheckListBox1"));
    setHint(m_projectChecklist, kListHint);
    m_projectChecklist->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const auto &[name, caption, ticked] : {std::tuple{"iAlleMarkieren", "Alle Projekte markieren", true},
                                                std::tuple{"iAlleDemarkieren", "Alle Projekte demarkieren", false}}) {
        auto *action = new QAction(QString::fromUtf8(caption), m_projectChecklist);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, [this, ticked = ticked] { tickAll(ticked); });
        m_projectChecklist->addAction(action);
    }
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_projectChecklist);
    return panel;
}

QSpinBox *SchedulerDialog::addNumberField(const QString &objectName, int maximum)
{
    auto *field = new QSpinBox(this);
    field->setObjectName(objectName);
    field->setRange(0, maximum);
    return field;
}

QWidget *SchedulerDialog::buildRunPanel()
{
    auto *panel = new QWidget(this);
    m_activeBox = new QCheckBox(QStringLiteral("Markierte Projekte automatisch ausführen"), panel);
    m_activeBox->setObjectName(QStringLiteral("activeBox"));
    m_modeBox = new QComboBox(panel);
    m_modeBox->setObjectName(QStringLiteral("modeBox"));
    m_modeBox->addItems({QStringLiteral("Einmalig ausführen, Programm bleibt aktiv"),
                           QStringLiteral("Einmalig ausführen, Programm beenden"),
                           QStringLiteral("Intervall alle n Stunden, Minuten u. Sekunden")});

    m_intervalPanel = new QWidget(panel);
    m_intervalPanel->setObjectName(QStringLiteral("pnIntervall"));
    m_hours = addNumberField(QStringLiteral("acNumberEdit2"), SchedulerSettings::kMaxHours);
    m_minutes = addNumberField(QStringLiteral("UpDown2"), SchedulerSettings::kMaxMinutes);
    m_seconds = addNumberField(QStringLiteral("UpDown3"), SchedulerSettings::kMaxSeconds);
    m_runAtStartBox = new QCheckBox(QStringLiteral("Beim Start ausführen, ab dann Intervall"), m_intervalPanel);
    m_runAtStartBox->setObjectName(QStringLiteral("cbFirst"));
    auto *interval = new QGridLayout(m_intervalPanel);
    interval->setContentsMargins(0, 0, 0, 0);
    int column = 0;
    for (const auto &[caption, field] : {std::pair{"Stunden", m_hours}, {"Minuten", m_minutes}, {"Sekunden", m_seconds}}) {
        interval->addWidget(new QLabel(QLatin1String(caption), m_intervalPanel), 0, column);
        field->setParent(m_intervalPanel);
        interval->addWidget(field, 1, column++);
    }
    interval->addWidget(m_runAtStartBox, 2, 0, 1, 3);

    m_alwaysSearchBox = new QCheckBox(
        QStringLiteral("Unabhängig von den Projekteinstellungen\nimmer nach neuen Dateien suchen."), panel);
    m_alwaysSearchBox->setObjectName(QStringLiteral("acCheckBox1"));

    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_activeBox);
    layout->addWidget(m_modeBox);
    layout->addWidget(m_intervalPanel);
    layout->addWidget(m_alwaysSearchBox);
    layout->addStretch(1);
    return panel;
}

QPushButton *SchedulerDialog::addTestButton(const QString &objectName)
{
    auto *button = new QPushButton(QStringLiteral("Testen"), this);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    setHint(button, kTestHint);
    return button;
}

QWidget *SchedulerDialog::buildDialogGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Dialoge"), this);
    group->setObjectName(QStringLiteral("countdownGroup"));

    m_startCountdownBox = new QCheckBox(QStringLiteral("Dialog vor dem Start anzeigen für"), group);
    m_startCountdownBox->setObjectName(QStringLiteral("startCountdownBox"));
    m_startSeconds = addNumberField(QStringLiteral("acNumberEdit4"), SchedulerSettings::kMaxDialogSeconds);
    QPushButton *testStart = addTestButton(QStringLiteral("btTestStart"));
    connect(testStart, &QPushButton::clicked, this, [this] {
        if (m_countdown)
            m_countdown(QStringLiteral("Autoprojekt abbrechen"), m_startSeconds->value());
    });
    auto *startRow = new QHBoxLayout;
    startRow->addWidget(m_startCountdownBox);
    startRow->addWidget(m_startSeconds);
    startRow->addWidget(new QLabel(QStringLiteral("Sekunden"), group));
    startRow->addStretch(1);
    startRow->addWidget(testStart);

    m_endDialogRow = new QWidget(group);
    m_endDialogRow->setObjectName(QStringLiteral("pnEnde"));
    m_endCountdownBox = new QCheckBox(QStringLiteral("Dialog vor dem Programmende anzeigen für"), m_endDialogRow);
    m_endCountdownBox->setObjectName(QStringLiteral("endCountdownBox"));
    m_endSeconds = addNumberField(QStringLiteral("acNumberEdit3"), SchedulerSettings::kMaxDialogSeconds);
    m_endSeconds->setParent(m_endDialogRow);
    QPushButton *testEnd = addTestButton(QStringLiteral("btTestEnde"));
    testEnd->setParent(m_endDialogRow);
    connect(testEnd, &QPushButton::clicked, this, [this] {
        if (m_countdown)
            m_countdown(QStringLiteral("Programm nicht beenden"), m_endSeconds->value());
    });
    auto *endRow = new QHBoxLayout(m_endDialogRow);
    endRow->setContentsMargins(0, 0, 0, 0);
    endRow->addWidget(m_endCountdownBox);
    endRow->addWidget(m_endSeconds);
    endRow->addWidget(new QLabel(QStringLiteral("Sekunden"), m_endDialogRow));
    endRow->addStretch(1);
    endRow->addWidget(testEnd);

    auto *layout = new QVBoxLayout(group);
    layout->addLayout(startRow);
    layout->addWidget(m_endDialogRow);
    return group;
}

void SchedulerDialog::setProjects(const QStringList &projects, const QStringList &ticked)
{
    m_projectChecklist->clear();
    for (const QString &name : projects) {
        auto *item = new QListWidgetItem(name, m_projectChecklist);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked.contains(name, Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked);
    }
}

void SchedulerDialog::rememberFingerprint()
{
    m_openedFingerprint = fingerprint();
}

SchedulerSettings SchedulerDialog::fields() const
{
    SchedulerSettings fields;
    fields.active = m_activeBox->isChecked();
    fields.mode = m_modeBox->currentIndex();
    fields.hours = m_hours->value();
    fields.minutes = m_minutes->value();
    fields.seconds = m_seconds->value();
    fields.runAtStart = m_runAtStartBox->isChecked();
    fields.alwaysSearch = m_alwaysSearchBox->isChecked();
    fields.startCountdown = m_startCountdownBox->isChecked();
    fields.startCountdownSeconds = m_startSeconds->value();
    fields.endCountdown = m_endCountdownBox->isChecked();
    fields.endCountdownSeconds = m_endSeconds->value();
    return fields;
}

void SchedulerDialog::showFields(const SchedulerSettings &fields)
{
    m_activeBox->setChecked(fields.active);
    m_modeBox->setCurrentIndex(fields.mode);
    m_hours->setValue(fields.hours);
    m_minutes->setValue(fields.minutes);
    m_seconds->setValue(fields.seconds);
    m_runAtStartBox->setChecked(fields.runAtStart);
    m_alwaysSearchBox->setChecked(fields.alwaysSearch);
    m_startCountdownBox->setChecked(fields.startCountdown);
    m_startSeconds->setValue(fields.startCountdownSeconds);
    m_endCountdownBox->setChecked(fields.endCountdown);
    m_endSeconds->setValue(fields.endCountdownSeconds);
    updateModeDependentFields();
}

QList<bool> SchedulerDialog::ticks() const
{
    QList<bool> ticks;
    for (int row = 0; row < m_projectChecklist->count(); ++row)
        ticks.append(m_projectChecklist->item(row)->checkState() == Qt::Checked);
    return ticks;
}

QStringList SchedulerDialog::tickedProjects() const
{
    QStringList ticked;
    const QList<bool> marks = ticks();
    for (int row = 0; row < marks.size(); ++row) {
        if (marks.at(row))
            ticked.append(m_projectChecklist->item(row)->text());
    }
    return ticked;
}

QString SchedulerDialog::fingerprint() const
{
    return fields().fingerprint(ticks());
}

void SchedulerDialog::tickAll(bool ticked)
{
    for (int row = 0; row < m_projectChecklist->count(); ++row)
        m_projectChecklist->item(row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void SchedulerDialog::updateModeDependentFields()
{
    const int mode = m_modeBox->currentIndex();
    m_intervalPanel->setVisible(mode == SchedulerSettings::Interval);
    m_endDialogRow->setEnabled(mode == SchedulerSettings::OnceThenClose);
}

void SchedulerDialog::onActiveClicked(bool checked)
{
    if (!checked || !tickedProjects().isEmpty())
        return;
    m_activeBox->setChecked(false);
    QApplication::beep();
    m_messages.showBox(kNoProjectTicked, MessageKind::Confirmation, MessageButton::Ok);
}

void SchedulerDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_activeBox->isChecked() && tickedProjects().isEmpty())
        m_activeBox->setChecked(false);
    m_projectChecklist->setFocus();
}

bool SchedulerDialog::event(QEvent *event)
{
    if (event->type() == QEvent::StatusTip) {
        m_statusBar->showMessage(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QDialog::event(event);
}

void SchedulerDialog::requestClose()
{
    int result = QDialog::Accepted;
    if (fingerprint() != m_openedFingerprint
        && m_messages.showBox(kTakeOverChanges, MessageKind::Confirmation, MessageButton::Yes | MessageButton::No)
               != MessageResult::Yes) {
        showFields(SchedulerSettings::read(m_store));
        result = QDialog::Rejected;
    }
    done(result);
}

void SchedulerDialog::reject()
{
    requestClose();
}

void SchedulerDialog::done(int result)
{
    // Storing is best effort: a settings file that cannot be written keeps the old fields.
    fields().write(m_store);
    QDialog::done(result);
}

void SchedulerDialog::openHelp()
{
    openHelpTopic(m_messages, QString::fromLatin1(helptopic::kScheduler));
}

} // namespace loftwing
