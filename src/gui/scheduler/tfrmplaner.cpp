/*
 * Builds the scheduler dialog in code: a project checklist on the left, the Active tick, mode
 * list, interval fields and search tick on the right, the start and end countdown rows below, and
 * a status bar for the status tips. The constructor fills the fields from SchedulerSettings::read.
 * The caller then lists the projects with setProjects and calls rememberFingerprint, whose
 * baseline takes in the ticks as they are at that moment. Closing goes through requestClose, which
 * compares the current fingerprint with that baseline and may restore the stored fields. It then
 * hands over to done, which writes the fields on every close.
 */
#include "gui/scheduler/tfrmplaner.h"

#include "core/shell/messages.h"
#include "core/shell/programfolders.h"
#include "gui/shell/helpfile.h"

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

// Shown by onActiveClicked when Active is ticked while no project in the list is ticked.
const QString kNoProjectTicked = QStringLiteral(
    "Welche denn?\r\n\r\nSie haben kein Projekt markiert. Markieren Sie zunächst links in der Liste\r\n"
    "welche Projekte automatisch ausgeführt werden sollen.");
// Asked by requestClose only when the fingerprint differs from the remembered one; any answer but
// Yes discards the shown fields.
const QString kTakeOverChanges =
    QStringLiteral("Die Einstellungen wurden geändert!\r\rSollen die Änderungen übernommen werden ?");
const QString kListHint = QStringLiteral("Nur markierte Projekte werden automatisch ausgeführt");
const QString kListPanelHint = QStringLiteral(
    "Markieren Sie die Projekte, die automatisch ausgeführt werden sollen. Nur diese werden beim Programmstart "
    "berücksichtig.");
const QString kTestHint = QStringLiteral("Dialog ansehen");

// Puts one text into both tooltip and status tip; the status tip reaches m_statusBar through
// event().
void setHint(QWidget *widget, const QString &hint)
{
    widget->setToolTip(hint);
    widget->setStatusTip(hint);
}

} // namespace

// Builds every widget first, then connects them, then shows the stored fields, so showFields finds
// each widget in place and the mode-dependent rows follow the stored mode.
TfrmPlaner::TfrmPlaner(SettingsStore &store, Messages &messages, CountdownFunction countdown, QWidget *parent)
    : QDialog(parent), m_store(store), m_messages(messages), m_countdown(std::move(countdown))
{
    setObjectName(QStringLiteral("frmPlaner"));
    setWindowTitle(QStringLiteral("Projekt Zeitplaner"));

    auto *menuBar = new QMenuBar(this);
    QAction *help = menuBar->addAction(QStringLiteral("Hilfe"));
    help->setObjectName(QStringLiteral("Hilfe1"));
    connect(help, &QAction::triggered, this, &TfrmPlaner::openHelp);
    QAction *quit = menuBar->addAction(QStringLiteral("Beenden"));
    quit->setObjectName(QStringLiteral("Beenden1"));
    connect(quit, &QAction::triggered, this, &TfrmPlaner::requestClose);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setSizeGripEnabled(false);

    auto *top = new QHBoxLayout;
    top->addWidget(buildProjectPanel(), 1);
    top->addWidget(buildRunPanel(), 1);
    auto *layout = new QVBoxLayout(this);
    // setMenuBar puts the menu bar at the top edge of the dialog, outside the stretching content
    // rows.
    layout->setMenuBar(menuBar);
    layout->addLayout(top, 1);
    layout->addWidget(buildDialogGroup());
    layout->addWidget(m_statusBar);

    // currentIndexChanged also fires when showFields sets a different mode, so changes made by
    // code update the rows too. clicked, unlike toggled, fires only on user clicks, so showFields
    // and setChecked never run onActiveClicked.
    connect(m_ComboBox1, &QComboBox::currentIndexChanged, this, &TfrmPlaner::updateModeDependentFields);
    connect(m_CheckBox3, &QCheckBox::clicked, this, &TfrmPlaner::onActiveClicked);
    showFields(SchedulerSettings::read(m_store));
}

QWidget *TfrmPlaner::buildProjectPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setStatusTip(kListPanelHint);
    m_CheckListBox1 = new QListWidget(panel);
    m_CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    setHint(m_CheckListBox1, kListHint);
    // Right-clicking the list shows its actions as a context menu; the loop below adds two,
    // ticking or unticking every row.
    m_CheckListBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const auto &[name, caption, ticked] : {std::tuple{"iAlleMarkieren", "Alle Projekte markieren", true},
                                                std::tuple{"iAlleDemarkieren", "Alle Projekte demarkieren", false}}) {
        auto *action = new QAction(QString::fromUtf8(caption), m_CheckListBox1);
        action->setObjectName(QLatin1String(name));
        // The init-capture copies the bool into the lambda, so each of the two actions keeps its
        // own value after the loop ends.
        connect(action, &QAction::triggered, this, [this, ticked = ticked] { tickAll(ticked); });
        m_CheckListBox1->addAction(action);
    }
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_CheckListBox1);
    return panel;
}

// Each number field starts as a child of the dialog with the range 0 to maximum; callers reparent
// those that sit in a sub-panel. QSpinBox clamps setValue into this range, so a stored value above
// maximum is shown as maximum and written back that way.
QSpinBox *TfrmPlaner::addNumberField(const QString &objectName, int maximum)
{
    auto *field = new QSpinBox(this);
    field->setObjectName(objectName);
    field->setRange(0, maximum);
    return field;
}

QWidget *TfrmPlaner::buildRunPanel()
{
    auto *panel = new QWidget(this);
    m_CheckBox3 = new QCheckBox(QStringLiteral("Markierte Projekte automatisch ausführen"), panel);
    m_CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    m_ComboBox1 = new QComboBox(panel);
    m_ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The item order must follow the SchedulerSettings mode values, because the index is stored as
    // Mode and compared with Interval and OnceThenClose.
    m_ComboBox1->addItems({QStringLiteral("Einmalig ausführen, Programm bleibt aktiv"),
                           QStringLiteral("Einmalig ausführen, Programm beenden"),
                           QStringLiteral("Intervall alle n Stunden, Minuten u. Sekunden")});

    m_intervalPanel = new QWidget(panel);
    m_intervalPanel->setObjectName(QStringLiteral("pnIntervall"));
    m_hours = addNumberField(QStringLiteral("acNumberEdit2"), SchedulerSettings::kMaxHours);
    m_minutes = addNumberField(QStringLiteral("UpDown2"), SchedulerSettings::kMaxMinutes);
    m_seconds = addNumberField(QStringLiteral("UpDown3"), SchedulerSettings::kMaxSeconds);
    m_cbFirst = new QCheckBox(QStringLiteral("Beim Start ausführen, ab dann Intervall"), m_intervalPanel);
    m_cbFirst->setObjectName(QStringLiteral("cbFirst"));
    auto *interval = new QGridLayout(m_intervalPanel);
    interval->setContentsMargins(0, 0, 0, 0);
    int column = 0;
    // Labels go in row 0 and fields in row 1 of columns 0 to 2; setParent moves each field into
    // the interval panel so that hiding the panel hides them as well.
    for (const auto &[caption, field] : {std::pair{"Stunden", m_hours}, {"Minuten", m_minutes}, {"Sekunden", m_seconds}}) {
        interval->addWidget(new QLabel(QLatin1String(caption), m_intervalPanel), 0, column);
        field->setParent(m_intervalPanel);
        interval->addWidget(field, 1, column++);
    }
    // Spans all three columns below the fields.
    interval->addWidget(m_cbFirst, 2, 0, 1, 3);

    m_acCheckBox1 = new QCheckBox(
        QStringLiteral("Unabhängig von den Projekteinstellungen\nimmer nach neuen Dateien suchen."), panel);
    m_acCheckBox1->setObjectName(QStringLiteral("acCheckBox1"));

    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_CheckBox3);
    layout->addWidget(m_ComboBox1);
    layout->addWidget(m_intervalPanel);
    layout->addWidget(m_acCheckBox1);
    layout->addStretch(1);
    return panel;
}

QPushButton *TfrmPlaner::addTestButton(const QString &objectName)
{
    auto *button = new QPushButton(QStringLiteral("Testen"), this);
    button->setObjectName(objectName);
    // With autoDefault off, Enter in a number field does not start a test countdown.
    button->setAutoDefault(false);
    setHint(button, kTestHint);
    return button;
}

QWidget *TfrmPlaner::buildDialogGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Dialoge"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));

    m_CheckBox1 = new QCheckBox(QStringLiteral("Dialog vor dem Start anzeigen für"), group);
    m_CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    m_startSeconds = addNumberField(QStringLiteral("acNumberEdit4"), SchedulerSettings::kMaxDialogSeconds);
    QPushButton *testStart = addTestButton(QStringLiteral("btTestStart"));
    // Tests with the seconds as now shown, stored or not; an empty countdown function makes the
    // button do nothing, and the returned bool is ignored.
    connect(testStart, &QPushButton::clicked, this, [this] {
        if (m_countdown)
            m_countdown(QStringLiteral("Autoprojekt abbrechen"), m_startSeconds->value());
    });
    auto *startRow = new QHBoxLayout;
    startRow->addWidget(m_CheckBox1);
    startRow->addWidget(m_startSeconds);
    startRow->addWidget(new QLabel(QStringLiteral("Sekunden"), group));
    startRow->addStretch(1);
    startRow->addWidget(testStart);

    // The end row is its own widget so that updateModeDependentFields can disable its checkbox,
    // seconds field and test button at once.
    m_endDialogRow = new QWidget(group);
    m_endDialogRow->setObjectName(QStringLiteral("pnEnde"));
    m_CheckBox2 = new QCheckBox(QStringLiteral("Dialog vor dem Programmende anzeigen für"), m_endDialogRow);
    m_CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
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
    endRow->addWidget(m_CheckBox2);
    endRow->addWidget(m_endSeconds);
    endRow->addWidget(new QLabel(QStringLiteral("Sekunden"), m_endDialogRow));
    endRow->addStretch(1);
    endRow->addWidget(testEnd);

    auto *layout = new QVBoxLayout(group);
    layout->addLayout(startRow);
    layout->addWidget(m_endDialogRow);
    return group;
}

// Replaces the whole list. A name is ticked when ticked holds it in any letter case, so ticked
// holding site ticks a project listed as Site. A name listed twice gets two rows.
void TfrmPlaner::setProjects(const QStringList &projects, const QStringList &ticked)
{
    m_CheckListBox1->clear();
    for (const QString &name : projects) {
        auto *item = new QListWidgetItem(name, m_CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked.contains(name, Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked);
    }
}

void TfrmPlaner::rememberFingerprint()
{
    m_openedFingerprint = fingerprint();
}

// Reads each widget as shown; Mode is the combo index, not its text.
SchedulerSettings TfrmPlaner::fields() const
{
    SchedulerSettings fields;
    fields.Active = m_CheckBox3->isChecked();
    fields.Mode = m_ComboBox1->currentIndex();
    fields.hours = m_hours->value();
    fields.minutes = m_minutes->value();
    fields.seconds = m_seconds->value();
    fields.RunAtStart = m_cbFirst->isChecked();
    fields.AlwaysSearch = m_acCheckBox1->isChecked();
    fields.StartDialog = m_CheckBox1->isChecked();
    fields.StartDialogSeconds = m_startSeconds->value();
    fields.EndDialog = m_CheckBox2->isChecked();
    fields.EndDialogSeconds = m_endSeconds->value();
    return fields;
}

// Calls updateModeDependentFields itself, since setCurrentIndex emits no signal when the index
// stays the same.
void TfrmPlaner::showFields(const SchedulerSettings &fields)
{
    m_CheckBox3->setChecked(fields.Active);
    m_ComboBox1->setCurrentIndex(fields.Mode);
    m_hours->setValue(fields.hours);
    m_minutes->setValue(fields.minutes);
    m_seconds->setValue(fields.seconds);
    m_cbFirst->setChecked(fields.RunAtStart);
    m_acCheckBox1->setChecked(fields.AlwaysSearch);
    m_CheckBox1->setChecked(fields.StartDialog);
    m_startSeconds->setValue(fields.StartDialogSeconds);
    m_CheckBox2->setChecked(fields.EndDialog);
    m_endSeconds->setValue(fields.EndDialogSeconds);
    updateModeDependentFields();
}

// One entry per row in list order, so index i matches item(i).
QList<bool> TfrmPlaner::ticks() const
{
    QList<bool> ticks;
    for (int row = 0; row < m_CheckListBox1->count(); ++row)
        ticks.append(m_CheckListBox1->item(row)->checkState() == Qt::Checked);
    return ticks;
}

// Returns the row texts of the ticked rows in list order, taken from the names given to
// setProjects.
QStringList TfrmPlaner::tickedProjects() const
{
    QStringList ticked;
    const QList<bool> marks = ticks();
    for (int row = 0; row < marks.size(); ++row) {
        if (marks.at(row))
            ticked.append(m_CheckListBox1->item(row)->text());
    }
    return ticked;
}

// Covers both the fields and the ticks, so ticking or unticking a project alone counts as a change
// at closing.
QString TfrmPlaner::fingerprint() const
{
    return fields().fingerprint(ticks());
}

// Ticks or unticks every row; an empty list is left as it is.
void TfrmPlaner::tickAll(bool ticked)
{
    for (int row = 0; row < m_CheckListBox1->count(); ++row)
        m_CheckListBox1->item(row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

// The interval fields show only in interval mode, and the end countdown row is usable only in the
// once-then-close mode; the values in hidden or disabled fields are kept and still stored.
void TfrmPlaner::updateModeDependentFields()
{
    const int mode = m_ComboBox1->currentIndex();
    m_intervalPanel->setVisible(mode == SchedulerSettings::Interval);
    m_endDialogRow->setEnabled(mode == SchedulerSettings::OnceThenClose);
}

// Unticking is always allowed. Ticking Active with no project ticked is undone at once, with a
// beep and kNoProjectTicked; setChecked(false) emits no clicked, so this does not run again.
void TfrmPlaner::onActiveClicked(bool checked)
{
    if (!checked || !tickedProjects().isEmpty())
        return;
    m_CheckBox3->setChecked(false);
    QApplication::beep();
    m_messages.MsgDialog(kNoProjectTicked, MessageKind::Confirmation, MessageButton::Ok);
}

// Applies the rule of onActiveClicked silently on each show, since the stored Active may be read
// before any project is ticked. If the caller remembered the fingerprint before showing, this
// untick counts as a change at closing.
void TfrmPlaner::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_CheckBox3->isChecked() && tickedProjects().isEmpty())
        m_CheckBox3->setChecked(false);
    m_CheckListBox1->setFocus();
}

// Status tips of child widgets and actions reach the dialog as StatusTip events; showing them in
// m_statusBar and returning true keeps them from going further. An empty tip clears the bar.
bool TfrmPlaner::event(QEvent *event)
{
    if (event->type() == QEvent::StatusTip) {
        m_statusBar->showMessage(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QDialog::event(event);
}

// Yes keeps the shown fields and accepts; any other answer shows the stored fields again and
// rejects. The ticks are not restored, and done runs in each case.
void TfrmPlaner::requestClose()
{
    int result = QDialog::Accepted;
    if (fingerprint() != m_openedFingerprint
        && m_messages.MsgDialog(kTakeOverChanges, MessageKind::Confirmation, MessageButton::Yes | MessageButton::No)
               != MessageResult::Yes) {
        // Restoring before done makes done write the stored values back unchanged.
        showFields(SchedulerSettings::read(m_store));
        result = QDialog::Rejected;
    }
    done(result);
}

// Routes Escape and the window close button through the same question; requestClose ends in done,
// not in reject, so this does not loop.
void TfrmPlaner::reject()
{
    requestClose();
}

// Writes the fields on every result, including Rejected, where requestClose has already shown the
// stored values again; the ticks are not written here.
void TfrmPlaner::done(int result)
{
    // Storing is best effort: a settings file that cannot be written keeps the old fields.
    fields().write(m_store);
    QDialog::done(result);
}

// Opens the help at the Zeitplaner topic.
void TfrmPlaner::openHelp()
{
    openHelpTopic(m_messages, QStringLiteral("Zeitplaner"));
}

} // namespace loftwing
