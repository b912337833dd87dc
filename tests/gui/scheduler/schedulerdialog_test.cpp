/*
 * Checks the scheduler's settings dialog: it shows stored fields and project ticks, hides or
 * enables parts by mode, refuses automatic runs without a ticked project, tries the countdowns as
 * currently set, and saves on close. Messages go through a RecordingPresenter that records them
 * and answers from a queue. The countdown callback records "button seconds" and returns true. Each
 * dialog gets its projects and ticks first and its fingerprint after, so only later edits count as
 * changes.
 */
#include "core/base/messages.h"
#include "core/base/programfolders.h"
#include "core/base/settingsstore.h"
#include "core/scheduler/schedulersettings.h"
#include "gui/scheduler/schedulerdialog.h"
#include "support/recordingpresenter.h"
#include "support/temporaryhome.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace loftwing;

namespace {

class SchedulerDialogTest : public testing::Test
{
protected:
    test::TemporaryHome m_home;
    SettingsStore m_store{ProgramFolders::settingsFile()};
    test::RecordingPresenter m_presenter;
    Messages m_messages{m_presenter};
    QStringList m_countdowns;

    // setProjects() must come before rememberFingerprint(). Otherwise the initial ticks would
    // already count as a change and closing would ask.
    std::unique_ptr<SchedulerDialog> openDialog(const QStringList &ticked = {})
    {
        auto dialog = std::make_unique<SchedulerDialog>(m_store, m_messages, [this](const QString &button, int seconds) {
            m_countdowns << QStringLiteral("%1 %2").arg(button).arg(seconds);
            return true;
        });
        dialog->setProjects({"Alpha", "Beta", "Gamma"}, ticked);
        dialog->rememberFingerprint();
        return dialog;
    }

    // Looks a child up by object name. It uses EXPECT rather than ASSERT because gtest's ASSERT
    // macros need a void function, so a missing widget is reported and null is returned.
    template<typename T>
    static T *field(SchedulerDialog &dialog, const char *name)
    {
        T *widget = dialog.findChild<T *>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // One entry per list row: "x" for a checked project, "-" for any other state.
    static QStringList ticks(SchedulerDialog &dialog)
    {
        QStringList shown;
        auto *list = field<QListWidget>(dialog, "CheckListBox1");
        for (int row = 0; row < list->count(); ++row)
            shown << (list->item(row)->checkState() == Qt::Checked ? "x" : "-");
        return shown;
    }
};

TEST_F(SchedulerDialogTest, ShowsTheStoredFieldsAndTheProjectTicks)
{
    SchedulerSettings stored;
    stored.active = true;
    stored.mode = SchedulerSettings::Interval;
    stored.hours = 1;
    stored.minutes = 2;
    stored.seconds = 3;
    stored.runAtStart = true;
    stored.startCountdownSeconds = 9;
    stored.write(m_store);

    auto dialog = openDialog({"Gamma"});
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Projekt Zeitplaner"));
    // The dialog reads back exactly what was stored, compared field by field through
    // SchedulerSettings' equality.
    EXPECT_EQ(dialog->fields(), stored);
    EXPECT_EQ(ticks(*dialog), (QStringList{"-", "-", "x"}));
    EXPECT_EQ(dialog->tickedProjects(), QStringList{"Gamma"});
    auto *modes = field<QComboBox>(*dialog, "modeBox");
    ASSERT_EQ(modes->count(), 3);
    EXPECT_EQ(modes->itemText(2), QStringLiteral("Intervall alle n Stunden, Minuten u. Sekunden"));
    QStringList menu;
    for (QAction *action : dialog->findChild<QMenuBar *>()->actions())
        menu << action->text();
    // The menu bar holds just these two actions, in this order.
    EXPECT_EQ(menu, (QStringList{"Hilfe", "Beenden"}));
}

TEST_F(SchedulerDialogTest, TheIntervalShowsOnlyInIntervalModeAndTheEndCountdownOnlyForModeOne)
{
    auto dialog = openDialog();
    auto *modes = field<QComboBox>(*dialog, "modeBox");
    QWidget *interval = field<QWidget>(*dialog, "pnIntervall");
    QWidget *endCountdown = field<QWidget>(*dialog, "endCountdownBox");
    const struct
    {
        int mode;
        bool intervalShown;
        bool endEnabled;
    } cases[] = {{-1, false, false}, {0, false, false}, {1, false, true}, {2, true, false}};
    for (const auto &c : cases) {
        modes->setCurrentIndex(c.mode);
        // isVisibleTo() is used because the dialog is never shown. isVisible() would be false in
        // every case.
        EXPECT_EQ(interval->isVisibleTo(dialog.get()), c.intervalShown) << c.mode;
        EXPECT_EQ(endCountdown->isEnabled(), c.endEnabled) << c.mode;
    }
}

TEST_F(SchedulerDialogTest, AutomaticRunsNeedATickedProject)
{
    auto dialog = openDialog();
    auto *active = field<QCheckBox>(*dialog, "activeBox");
    // With nothing ticked, the click is undone and one confirmation with only an Ok button
    // explains why.
    active->click();
    EXPECT_FALSE(active->isChecked());
    ASSERT_EQ(m_presenter.shown().size(), 1);
    EXPECT_EQ(m_presenter.shown().at(0).text,
              QStringLiteral("Welche denn?\r\n\r\nSie haben kein Projekt markiert. Markieren Sie zunächst links in "
                             "der Liste\r\nwelche Projekte automatisch ausgeführt werden sollen."));
    EXPECT_EQ(m_presenter.shown().at(0).kind, MessageKind::Confirmation);
    EXPECT_EQ(m_presenter.shown().at(0).buttons, MessageButtons(MessageButton::Ok));

    field<QAction>(*dialog, "iAlleMarkieren")->trigger();
    EXPECT_EQ(ticks(*dialog), (QStringList{"x", "x", "x"}));
    active->click();
    EXPECT_TRUE(active->isChecked());
    // Once projects are ticked, the box stays checked and no second message is added.
    EXPECT_EQ(m_presenter.shown().size(), 1);
    field<QAction>(*dialog, "iAlleDemarkieren")->trigger();
    EXPECT_EQ(ticks(*dialog), (QStringList{"-", "-", "-"}));
}

TEST_F(SchedulerDialogTest, ShownActiveWithoutATickedProjectIsSwitchedOffSilently)
{
    SchedulerSettings stored;
    stored.active = true;
    stored.write(m_store);
    auto dialog = openDialog();
    dialog->show();
    // A stored active flag with no ticked project is cleared when the dialog is shown, without any
    // message.
    EXPECT_FALSE(field<QCheckBox>(*dialog, "activeBox")->isChecked());
    EXPECT_TRUE(m_presenter.shown().isEmpty());
}

TEST_F(SchedulerDialogTest, TestenShowsTheCountdownAsSetNow)
{
    auto dialog = openDialog();
    field<QComboBox>(*dialog, "modeBox")->setCurrentIndex(1);
    // The spin boxes take effect without closing. Here the start countdown gets 7 and the end
    // countdown 0, and each test button calls the countdown callback with its own caption and
    // value.
    field<QSpinBox>(*dialog, "acNumberEdit4")->setValue(7);
    field<QSpinBox>(*dialog, "acNumberEdit3")->setValue(0);
    field<QPushButton>(*dialog, "btTestStart")->click();
    field<QPushButton>(*dialog, "btTestEnde")->click();
    EXPECT_EQ(m_countdowns, (QStringList{"Autoprojekt abbrechen 7", "Programm nicht beenden 0"}));
}

TEST_F(SchedulerDialogTest, ClosingAsksOnlyAfterChangesAndAlwaysStoresTheFields)
{
    struct Case
    {
        const char *what;
        std::function<void(SchedulerDialog &)> change;
        // Used only when asked is true.
        int answer; // when asked
        bool asked;
        int result;
        int storedHours;
    };
    const std::vector<Case> cases = {
        {"unchanged", [](SchedulerDialog &) {}, MessageResult::No, false, QDialog::Accepted, 4},
        {"field changed, Ja", [](SchedulerDialog &d) { field<QSpinBox>(d, "acNumberEdit2")->setValue(6); },
         MessageResult::Yes, true, QDialog::Accepted, 6},
        {"field changed, Nein", [](SchedulerDialog &d) { field<QSpinBox>(d, "acNumberEdit2")->setValue(6); },
         MessageResult::No, true, QDialog::Rejected, 4},
        {"tick changed, Nein", [](SchedulerDialog &d) { field<QAction>(d, "iAlleMarkieren")->trigger(); },
         MessageResult::No, true, QDialog::Rejected, 4},
    };
    for (const Case &c : cases) {
        SchedulerSettings stored;
        stored.hours = 4;
        stored.write(m_store);
        // Cleared each round, so the message count belongs to this round alone.
        m_presenter.clear();
        // Each round starts from stored hours of 4 and Beta ticked. A changed field or tick makes
        // closing ask. Yes accepts and stores 6, No rejects and leaves 4 both in the dialog and in
        // the store.
        auto dialog = openDialog({"Beta"});
        c.change(*dialog);
        if (c.asked)
            m_presenter.answerNext(c.answer);
        dialog->requestClose();
        EXPECT_EQ(dialog->result(), c.result) << c.what;
        EXPECT_EQ(m_presenter.shown().size(), c.asked ? 1 : 0) << c.what;
        if (c.asked) {
            EXPECT_EQ(m_presenter.shown().at(0).text,
                      QStringLiteral("Die Einstellungen wurden geändert!\r\rSollen die Änderungen übernommen werden ?"));
        }
        EXPECT_EQ(dialog->fields().hours, c.storedHours) << c.what;
        EXPECT_EQ(SchedulerSettings::read(m_store).hours, c.storedHours) << c.what;
        // The dialog's check box state is written under its form key on every close, answered Yes,
        // No or not asked.
        EXPECT_EQ(m_store.readString(QStringLiteral("Software\\Orvanta\\Loftwing\\Forms\\Planer"),
                                     QStringLiteral("acCheckBox1_Checked")),
                  QStringLiteral("False"))
            << c.what;
    }
}

TEST_F(SchedulerDialogTest, EscapeClosesLikeBeenden)
{
    auto dialog = openDialog();
    dialog->show();
    field<QCheckBox>(*dialog, "acCheckBox1")->setChecked(true);
    m_presenter.answerNext(MessageResult::Yes);
    // Escape runs the same close path as Beenden. With the box changed and Yes queued, the dialog
    // hides, accepts and stores alwaysSearch as true.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(SchedulerSettings::read(m_store).alwaysSearch);
}

TEST_F(SchedulerDialogTest, HelpWithoutAHelpFileSaysSo)
{
    auto dialog = openDialog();
    // The temporary home holds no help file, so the action only reports that.
    field<QAction>(*dialog, "Hilfe1")->trigger();
    EXPECT_EQ(m_presenter.texts(), QStringList{"Die Hilfe Datei wurde nicht gefunden"});
}

} // namespace
