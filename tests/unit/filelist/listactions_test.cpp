/*
 * Tests ListActions, the commands that run over the file list's selection or over the whole list.
 * They run on a CoreRig that supplies the file list, its presentation with selection and sort
 * state, run control, busy state and status line. Messages go to a RecordingPresenter, and a
 * ChangeCheck recomputes states, status texts and totals after the actions that call for it. Each
 * test loads entries, selects rows by name and runs one action. It then checks states, totals, the
 * remaining names, the selection, the sort state, emitted signals and the messages shown with
 * their kind and seconds.
 */
#include "core/filelist/changecheck.h"
#include "core/filelist/listactions.h"
#include "support/corerig.h"
#include "support/recordingpresenter.h"

#include <gtest/gtest.h>

#include <array>

using namespace loftwing;

namespace {

// Times are text in the list's "dd.MM.yyyy-hh:mm:ss" form. kLaterTime lies after kTime, so an
// entry modified at kLaterTime but sent at kTime has changed since it was sent.
const QString kTime = QStringLiteral("01.02.2020-10:00:00");
const QString kLaterTime = QStringLiteral("03.02.2020-11:30:00");

// The status text is filled from the state, as a refresh would write it, and the modification and
// send times both default to kTime.
FileEntry entry(const char *name, EntryState state = EntryState::UpToDate, const QString &modified = kTime,
                const QString &sent = kTime, const char *size = "10")
{
    FileEntry result;
    result.entryName = QString::fromUtf8(name);
    result.sizeText = QString::fromUtf8(size);
    result.modifiedText = modified;
    result.sentText = sent;
    result.state = state;
    result.statusText = statusTextOf(state);
    return result;
}

class ListActionsTest : public testing::Test
{
protected:
    test::CoreRig m_rig;
    test::RecordingPresenter m_presenter;
    // Members are built in declaration order, so the messages must come before the check and the
    // actions that take them.
    Messages m_messages{m_presenter};
    ChangeCheck m_check{m_rig.listUpdateContext(), m_messages};
    ListActions m_actions{m_rig.fileList(), m_rig.listPresentation(), m_rig.runControl(), m_rig.busy(),
                          m_rig.status(), m_messages, m_check};

    FileList &list() { return m_rig.fileList(); }
    ListPresentation &presentation() { return m_rig.listPresentation(); }

    void load(std::vector<FileEntry> entries) { list().reset(std::move(entries)); }

    // A name that is not found fails the check and falls back to row 0, instead of passing -1 to
    // at().
    const FileEntry &byName(const char *name)
    {
        const qsizetype row = list().find(QString::fromUtf8(name));
        EXPECT_GE(row, 0) << name;
        return list().at(std::max<qsizetype>(row, 0));
    }

    // Rows are looked up by name and handed to the selection in ascending order.
    void select(std::initializer_list<const char *> names)
    {
        std::vector<qsizetype> rows;
        for (const char *name : names)
            rows.push_back(list().find(QString::fromUtf8(name)));
        std::sort(rows.begin(), rows.end());
        presentation().selection().select(rows);
    }

    // Names come in the order in which the selection reports its rows.
    QStringList selectedNames()
    {
        QStringList names;
        for (const qsizetype row : presentation().selection().selectedRows())
            names << list().at(row).entryName;
        return names;
    }

    QStringList names()
    {
        QStringList result;
        for (const FileEntry &e : list().entries())
            result << e.entryName;
        return result;
    }
};

// ---------------------------------------------------------------------------------------------
// State changes: every action on an unchanged entry in every state; the state after the refresh.

struct StateChangeCase
{
    // Only a label for the trace.
    const char *action;
    void (ListActions::*run)();
    std::array<EntryState, kEntryStateCount> after; // by the state before
};

using enum EntryState;

// Each after array is indexed by the state before, in enum order. treatAsSent ends in UpToDate and
// treatAsNotSent ends in Changed from every state, while the other two actions map one starting
// state to DeletedLocally.
const StateChangeCase kStateChanges[] = {
    {"ListeSetSenden", &ListActions::markAlwaysSend,
     {AlwaysSend, AlwaysSend, DeletedLocally, AlwaysSend, AlwaysSend, AlwaysSend,
      AlwaysSend}},
    {"AIgnore", &ListActions::markIgnored,
     {Ignored, Ignored, DeletedLocally, Ignored, Ignored, Ignored, Ignored}},
    {"ListeSetzeDatum", &ListActions::treatAsSent,
     {UpToDate, UpToDate, UpToDate, UpToDate, UpToDate, UpToDate, UpToDate}},
    {"ListeLoescheDatum", &ListActions::treatAsNotSent,
     {Changed, Changed, Changed, Changed, Changed, Changed, Changed}},
};

TEST_F(ListActionsTest, StateChangesOfTheSelectedEntriesInEveryState)
{
    for (const StateChangeCase &change : kStateChanges) {
        for (int before = 0; before < kEntryStateCount; ++before) {
            SCOPED_TRACE(testing::Message() << change.action << " on state " << before);
            // The unselected Ignored neighbour shows that only the selection is touched.
            load({entry("..\\ziel.htm", EntryState(before)), entry("..\\daneben.htm", Ignored)});
            select({"..\\ziel.htm"});
            (m_actions.*change.run)();

            const EntryState expected = change.after[size_t(before)];
            const FileEntry &target = byName("..\\ziel.htm");
            EXPECT_EQ(target.state, expected);
            EXPECT_EQ(target.statusText, statusTextOf(expected)) << "the refresh wrote the status text";
            EXPECT_TRUE(presentation().selection().selectedRows().empty()) << "the entries are deselected";
            EXPECT_EQ(byName("..\\daneben.htm").state, Ignored) << "an unselected entry is left alone";
            // filesToSend counts the entries in a state that isToSend accepts, and filesToDelete
            // counts those in DeleteOnServer.
            const bool sent = isToSend(expected);
            EXPECT_EQ(list().totals.filesToSend, sent ? 1 : 0);
            EXPECT_EQ(list().totals.filesToDelete, expected == DeleteOnServer ? 1 : 0);
        }
    }
}

TEST_F(ListActionsTest, TreatAsSentTakesTheModificationTimeAndNotSentEmptiesIt)
{
    // The entry is modified at kLaterTime but sent at kTime. treatAsSent copies the modification
    // time into the send time, and treatAsNotSent then clears it.
    load({entry("..\\geaendert.htm", Changed, kLaterTime, kTime)});
    select({"..\\geaendert.htm"});
    m_actions.treatAsSent();
    EXPECT_EQ(byName("..\\geaendert.htm").sentText, kLaterTime);
    EXPECT_EQ(byName("..\\geaendert.htm").state, UpToDate);

    select({"..\\geaendert.htm"});
    m_actions.treatAsNotSent();
    EXPECT_TRUE(byName("..\\geaendert.htm").sentText.isEmpty());
    EXPECT_EQ(byName("..\\geaendert.htm").statusText, QStringLiteral("Prüfungsergebnis positiv, wird gesendet"));
}

TEST_F(ListActionsTest, AllEntriesAsSentOrNotSent)
{
    // a.htm starts with an empty send time, b.htm as AlwaysSend and c.htm as DeletedLocally.
    // treatAllAsSent makes all three UpToDate, with the send time equal to the modification time,
    // and it needs no selection.
    load({entry("..\\a.htm", Changed, kLaterTime, {}), entry("..\\b.htm", AlwaysSend),
          entry("..\\c.htm", DeletedLocally)});
    m_actions.treatAllAsSent();
    for (const FileEntry &e : list().entries()) {
        EXPECT_EQ(e.state, UpToDate) << qPrintable(e.entryName);
        EXPECT_EQ(e.sentText, e.modifiedText) << qPrintable(e.entryName);
    }
    EXPECT_EQ(list().totals.filesToSend, 0);

    m_actions.treatAllAsNotSent();
    for (const FileEntry &e : list().entries())
        EXPECT_EQ(e.state, Changed) << qPrintable(e.entryName);
    EXPECT_EQ(list().totals.filesToSend, 3);
    // The whole-list actions need no selection, and they still leave none behind.
    EXPECT_TRUE(presentation().selection().selectedRows().empty());
}

// ---------------------------------------------------------------------------------------------
// Removals

TEST_F(ListActionsTest, RemovingTheSelectedEntriesRefreshesTheStates)
{
    // c.htm is loaded UpToDate even though its modification time is later than its send time. Only
    // a refresh turns it Changed, which makes the refresh visible.
    load({entry("..\\a.htm"), entry("..\\b.htm", DeleteOnServer), entry("..\\c.htm", UpToDate, kLaterTime, kTime)});
    EXPECT_EQ(m_actions.removeSelected(), 0) << "nothing selected, nothing removed";
    EXPECT_EQ(byName("..\\c.htm").state, UpToDate) << "and no refresh either";

    select({"..\\a.htm", "..\\b.htm"});
    EXPECT_EQ(m_actions.removeSelected(), 2);
    EXPECT_EQ(names(), QStringList{QStringLiteral("..\\c.htm")});
    EXPECT_EQ(byName("..\\c.htm").state, Changed) << "the refresh ran";
    // Removing b.htm, the only DeleteOnServer entry, brings filesToDelete to 0. c.htm, now
    // Changed, is the one file to send.
    EXPECT_EQ(list().totals.filesToSend, 1);
    EXPECT_EQ(list().totals.filesToDelete, 0);
    EXPECT_TRUE(presentation().selection().selectedRows().empty());
    EXPECT_TRUE(list().hasUnsavedChanges());
}

TEST_F(ListActionsTest, RemovingLostFilesTakesOnlyThoseAndDoesNotRefresh)
{
    // Only the two DeletedLocally entries go, whatever is selected, and the DeleteOnServer entry
    // stays. da.htm is set up like c.htm above, so a refresh would show on it.
    load({entry("..\\weg.htm", DeletedLocally), entry("..\\da.htm", UpToDate, kLaterTime, kTime),
          entry("..\\server.htm", DeleteOnServer), entry("..\\auch-weg.htm", DeletedLocally)});
    select({"..\\da.htm"});
    EXPECT_EQ(m_actions.removeLostFiles(), 2);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("..\\da.htm"), QStringLiteral("..\\server.htm")}));
    EXPECT_EQ(byName("..\\da.htm").state, UpToDate) << "no status refresh after this removal";
    EXPECT_TRUE(presentation().selection().selectedRows().empty());
}

TEST_F(ListActionsTest, RemovingTheEntriesOfAFolderNeedsExactlyOneSelected)
{
    // The folder of the selected entry is matched ignoring case and only directly.
    // "..\\Bilder\\B.gif" goes with it, while the subfolder "alt" and "bilderalbum.htm", which
    // shares the prefix without the separator, both stay.
    load({entry("..\\bilder\\a.gif"), entry("..\\Bilder\\B.gif", Ignored), entry("..\\bilder\\alt\\c.gif"),
          entry("..\\index.htm"), entry("..\\bilderalbum.htm")});
    select({"..\\bilder\\a.gif", "..\\index.htm"});
    EXPECT_EQ(m_actions.removeFolderOfSelected(), 0);
    ASSERT_EQ(m_presenter.shown().size(), 1);
    EXPECT_EQ(m_presenter.shown().front().text, QStringLiteral("Es darf (muss) nur ein Eintrag markiert sein"));
    EXPECT_EQ(m_presenter.shown().front().kind, MessageKind::Information);
    EXPECT_EQ(m_presenter.shown().front().seconds, 10);
    EXPECT_EQ(list().size(), 5);

    m_presenter.clear();
    select({"..\\bilder\\a.gif"});
    EXPECT_EQ(m_actions.removeFolderOfSelected(), 2) << "the same folder in any letter case, whatever the status";
    EXPECT_TRUE(m_presenter.shown().isEmpty());
    QStringList left = names();
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("..\\bilder\\alt\\c.gif"), QStringLiteral("..\\bilderalbum.htm"),
                                 QStringLiteral("..\\index.htm")}));
}

// ---------------------------------------------------------------------------------------------
// Selection by age and by extension

TEST_F(ListActionsTest, SelectionByAgeCountsWholeDaysBackFromToday)
{
    const QDate today(2024, 6, 15);
    struct Case
    {
        int days;
        QStringList selected;
    };
    // With 0 days, the entries modified today from midnight on are taken. With 1, yesterday's
    // entry from just before midnight is added. With 10, the selection reaches the entry at 08:00
    // ten days before today, while the entry from the previous year is never taken. The lists
    // follow the newest-first order set by beginSelectionByAge.
    const Case cases[] = {
        {0, {QStringLiteral("..\\heute-spaet.htm"), QStringLiteral("..\\heute.htm")}},
        {1, {QStringLiteral("..\\heute-spaet.htm"), QStringLiteral("..\\heute.htm"), QStringLiteral("..\\gestern.htm")}},
        {10,
         {QStringLiteral("..\\heute-spaet.htm"), QStringLiteral("..\\heute.htm"), QStringLiteral("..\\gestern.htm"),
          QStringLiteral("..\\vor-zehn-tagen.htm")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.days);
        load({entry("..\\alt.htm", UpToDate, QStringLiteral("31.12.2023-12:00:00")),
              entry("..\\gestern.htm", UpToDate, QStringLiteral("14.06.2024-23:59:58")),
              entry("..\\heute.htm", UpToDate, QStringLiteral("15.06.2024-00:00:00")),
              entry("..\\vor-zehn-tagen.htm", UpToDate, QStringLiteral("05.06.2024-08:00:00")),
              entry("..\\heute-spaet.htm", UpToDate, QStringLiteral("15.06.2024-18:00:00"))});
        // This leftover selection must be cleared by beginSelectionByAge.
        select({"..\\alt.htm"});
        int sortSignals = 0;
        // The connection counts sortStateChanged only while beginSelectionByAge runs, and it is
        // dropped before the selection by days.
        const auto connection =
            QObject::connect(&presentation(), &ListPresentation::sortStateChanged, [&sortSignals] { ++sortSignals; });
        ASSERT_TRUE(m_actions.beginSelectionByAge());
        QObject::disconnect(connection);
        EXPECT_TRUE(presentation().selection().selectedRows().empty());
        EXPECT_EQ(list().at(0).entryName, QStringLiteral("..\\heute-spaet.htm")) << "newest first";
        EXPECT_EQ(presentation().sortState().column, listsorting::ByModified);
        EXPECT_TRUE(presentation().sortState().descending);
        EXPECT_TRUE(presentation().sortState().arrowShown);
        EXPECT_EQ(sortSignals, 1);

        // selectChangedWithin returns how many rows it selected.
        EXPECT_EQ(m_actions.selectChangedWithin(c.days, today), c.selected.size());
        EXPECT_EQ(selectedNames(), c.selected);
    }
    // The hit count leads the text, and lines are broken with "\r".
    EXPECT_EQ(ListActions::selectionByAgeText(2),
              QStringLiteral("2 Treffer.\r\rWählen Sie aus dem Kontextmenü oder aus dem Menü \"Aktionen\"\r"
                             "wie die Dateien behandelt werden sollen."));

    load({entry("..\\einzeln.htm")});
    EXPECT_FALSE(m_actions.beginSelectionByAge()) << "not with fewer than two entries";
}

TEST_F(ListActionsTest, SelectionByAgeWithZeroDaysTakesTheFilesChangedToday)
{
    // Without a date argument the current day is used, so the entries are built from the clock:
    // one two days back and one at today's midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QString format = QStringLiteral("dd.MM.yyyy-hh:mm:ss");
    load({entry("..\\vorgestern.htm", UpToDate, now.addDays(-2).toString(format)),
          entry("..\\heute.htm", UpToDate, QDateTime(now.date(), QTime(0, 0)).toString(format))});
    ASSERT_TRUE(m_actions.beginSelectionByAge());
    EXPECT_EQ(m_actions.selectChangedWithin(0), 1);
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("..\\heute.htm")});
}

TEST_F(ListActionsTest, TheAnswerForTheDaysIsANonNegativeWholeNumber)
{
    // daysFromAnswer trims blanks and accepts zero. It answers nullopt for empty text, negative
    // numbers, words and a decimal comma.
    const std::pair<const char *, std::optional<int>> cases[] = {
        {"3", 3}, {" 12 ", 12}, {"0", 0}, {"", std::nullopt}, {"-1", std::nullopt}, {"zwei", std::nullopt},
        {"1,5", std::nullopt},
    };
    for (const auto &[answer, days] : cases)
        EXPECT_EQ(ListActions::daysFromAnswer(QString::fromUtf8(answer)), days) << answer;
}

TEST_F(ListActionsTest, SelectionByExtensionOffersEachExtensionOnceAndSelectsTheTakenOnes)
{
    // Extensions come from the file name part only. README has none, and "ordner.x\\ohne" gives
    // none, since its dot is in the folder. Letter case is kept, so ".HTM" and ".htm" are offered
    // apart. The result is sorted by code unit, which puts ".HTM" before ".gif".
    load({entry("..\\a.htm"), entry("..\\b.HTM"), entry("..\\c.php"), entry("..\\bilder\\d.gif"),
          entry("..\\README"), entry("..\\ordner.x\\ohne"), entry("..\\bilder\\e.htm")});
    EXPECT_EQ(m_actions.collectExtensions(),
              (QStringList{QStringLiteral(".HTM"), QStringLiteral(".gif"), QStringLiteral(".htm"),
                           QStringLiteral(".php")}));
    EXPECT_FALSE(m_rig.busy().isBusy());
    EXPECT_EQ(m_rig.busy().stretches(), 1) << "the collection holds the busy state while it runs";

    const qsizetype count = m_actions.selectByExtensions({QStringLiteral(".htm"), QStringLiteral(".php")});
    EXPECT_EQ(count, 3) << "letter case counts: b.HTM is not taken";
    QStringList firstRows;
    // The three taken rows are read back and sorted, since their order among themselves is not
    // checked.
    for (qsizetype row = 0; row < 3; ++row)
        firstRows << list().at(row).entryName;
    firstRows.sort();
    EXPECT_EQ(firstRows, (QStringList{QStringLiteral("..\\a.htm"), QStringLiteral("..\\bilder\\e.htm"),
                                      QStringLiteral("..\\c.php")}))
        << "the selected entries are sorted to the top";
    EXPECT_EQ(presentation().selection().selectedRows(), (std::vector<qsizetype>{0, 1, 2}));
    ASSERT_EQ(m_presenter.shown().size(), 1);
    // The message lists the taken extensions, each followed by "\r\n", and stays for 5 seconds.
    EXPECT_EQ(m_presenter.shown().front().text,
              QStringLiteral("3 Dateien mit der Erweiterung \r\r.htm\r\n.php\r\n\r\r markiert"));
    EXPECT_EQ(m_presenter.shown().front().seconds, 5);
    EXPECT_FALSE(m_rig.busy().isBusy());
    EXPECT_EQ(m_rig.busy().stretches(), 2) << "so does the selection";

    m_presenter.clear();
    EXPECT_EQ(m_actions.selectByExtensions({QStringLiteral(".exe")}), 0);
    EXPECT_TRUE(m_presenter.shown().isEmpty()) << "nothing found, nothing said";
    EXPECT_TRUE(presentation().selection().selectedRows().empty());
}

// ---------------------------------------------------------------------------------------------
// Name check

TEST_F(ListActionsTest, NamesThatUnixServersMayRefuse)
{
    // Flagged are names with a blank, a non-ASCII letter, parentheses or "+" in the file or a
    // folder part, and a name ending in the separator. Letters, digits, ".", "-", "_" and the "\\"
    // separators pass.
    const std::pair<const char *, bool> cases[] = {
        {"..\\Meine Datei.htm", true},      {"..\\bilder\\über.gif", true}, {"..\\Bilder\\Logo-1_a.GIF", false},
        {"..\\index.htm", false},           {"..\\mein ordner\\a.htm", true}, {"..\\ordner-ä\\a.htm", true},
        {"..\\a\\b.c\\d_e-f.txt", false},   {"..\\bilder\\", true},          {"..\\klammer(1).htm", true},
        {"..\\a+b.htm", true},
    };
    for (const auto &[name, flagged] : cases)
        EXPECT_EQ(ListActions::nameNeedsCheck(QString::fromUtf8(name)), flagged) << name;
}

TEST_F(ListActionsTest, TheNameCheckSelectsAndReportsTheSuspiciousEntries)
{
    load({entry("..\\Bilder\\Logo-1_a.GIF"), entry("..\\Meine Datei.htm"), entry("..\\index.htm"),
          entry("..\\bilder\\über.gif")});
    int focusRequests = 0;
    QObject::connect(&m_actions, &ListActions::listFocusRequested, [&focusRequests] { ++focusRequests; });

    // Two of the four entries are flagged. The action writes one status line with the number of
    // files checked and the seconds taken, sorts the flagged rows to the top and selects them.
    EXPECT_EQ(m_actions.selectDoubtfulNames(), 2);
    const QStringList &status = m_rig.status().texts();
    ASSERT_EQ(status.size(), 1);
    EXPECT_TRUE(status.front().startsWith(QStringLiteral("4 Dateien geprüft in "))) << qPrintable(status.front());
    EXPECT_TRUE(status.front().endsWith(QStringLiteral(" Sekunden")));
    EXPECT_EQ(focusRequests, 1);
    QStringList selected = selectedNames();
    selected.sort();
    EXPECT_EQ(selected, (QStringList{QStringLiteral("..\\Meine Datei.htm"), QStringLiteral("..\\bilder\\über.gif")}));
    EXPECT_EQ(presentation().selection().selectedRows(), (std::vector<qsizetype>{0, 1})) << "sorted to the top";
    ASSERT_EQ(m_presenter.shown().size(), 1);
    EXPECT_EQ(m_presenter.shown().front().text,
              QStringLiteral("Die 2 markierten Dateien in der Dateiliste sollten überprüft werden.\r"
                             "Unter UNIX sind nur folgende Zeichen erlaubt :\r\r A..Z a..z 0..9 .-_\r\r"
                             "Bei vielen Servern ist auch das Blank wie bei \"meine Datei.htm\" nicht erlaubt!"));
    // This report is shown with 0 seconds, unlike the timed messages elsewhere in these tests.
    EXPECT_EQ(m_presenter.shown().front().seconds, 0);

    m_presenter.clear();
    load({entry("..\\Bilder\\Logo-1_a.GIF"), entry("..\\index.htm")});
    EXPECT_EQ(m_actions.selectDoubtfulNames(), 0);
    EXPECT_EQ(m_presenter.texts(), QStringList{QStringLiteral("Keine Fehler gefunden.")});
}

// ---------------------------------------------------------------------------------------------
// Sorting

TEST_F(ListActionsTest, ColumnClicksFlipOnTheSameColumnAndKeepTheDirectionOnAnother)
{
    // Sizes are text with "." as the thousands separator. Sorted descending, "1.000" must come
    // above "999" and "20", while a string comparison would put it last, so size sorts by number.
    load({entry("..\\b.htm", UpToDate, kTime, kTime, "1.000"), entry("..\\a.htm", UpToDate, kTime, kTime, "999"),
          entry("..\\c.htm", UpToDate, kTime, kTime, "20")});
    select({"..\\c.htm"});
    int sortSignals = 0;
    int scrollSignals = 0;
    QObject::connect(&presentation(), &ListPresentation::sortStateChanged, [&sortSignals] { ++sortSignals; });
    QObject::connect(&presentation(), &ListPresentation::scrollToTopRequested, [&scrollSignals] { ++scrollSignals; });

    struct Click
    {
        int column;
        bool descending;
        QStringList order;
    };
    // The first click on column 0 sorts ascending, and the second click flips it. The first click
    // on column 3 keeps the descending direction of the sort before it, and the next click flips
    // it back.
    const Click clicks[] = {
        {0, false, {QStringLiteral("..\\a.htm"), QStringLiteral("..\\b.htm"), QStringLiteral("..\\c.htm")}},
        {0, true, {QStringLiteral("..\\c.htm"), QStringLiteral("..\\b.htm"), QStringLiteral("..\\a.htm")}},
        {3, true, {QStringLiteral("..\\b.htm"), QStringLiteral("..\\a.htm"), QStringLiteral("..\\c.htm")}},
        {3, false, {QStringLiteral("..\\c.htm"), QStringLiteral("..\\a.htm"), QStringLiteral("..\\b.htm")}},
    };
    int expectedSignals = 0;
    for (const Click &click : clicks) {
        SCOPED_TRACE(click.column);
        // Each click starts from a saved list, so the unsaved change belongs to that click.
        list().markSaved();
        m_actions.sortByColumn(click.column);
        ++expectedSignals;
        EXPECT_EQ(names(), click.order);
        EXPECT_EQ(presentation().sortState().column, click.column);
        EXPECT_EQ(presentation().sortState().descending, click.descending);
        EXPECT_TRUE(presentation().sortState().arrowShown);
        EXPECT_TRUE(list().hasUnsavedChanges()) << "a sort by click counts as a change";
        EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("..\\c.htm")}) << "the selection follows the entry";
        EXPECT_EQ(sortSignals, expectedSignals);
        EXPECT_EQ(scrollSignals, expectedSignals);
    }

    load({entry("..\\allein.htm")});
    m_actions.sortByColumn(1);
    // load does not reset the sort state, so the column 3 left from the last click shows that
    // sortByColumn did nothing.
    EXPECT_EQ(presentation().sortState().column, 3) << "a single entry is not sorted";
}

TEST_F(ListActionsTest, SortingByFileNameOrExtensionIsAscendingWithoutArrow)
{
    load({entry("..\\z\\b.php"), entry("..\\a\\c.gif"), entry("..\\y\\a.htm")});
    // The test starts from a descending status sort with an arrow, to see sortByFileName reset
    // both.
    presentation().sortState() = {listsorting::ByStatus, true, true};
    m_actions.sortByFileName();
    // Entries are sorted by the file name part alone and folders are ignored, giving a.htm, b.php,
    // c.gif.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("..\\y\\a.htm"), QStringLiteral("..\\z\\b.php"),
                                    QStringLiteral("..\\a\\c.gif")}));
    EXPECT_FALSE(presentation().sortState().descending);
    EXPECT_FALSE(presentation().sortState().arrowShown);
    EXPECT_FALSE(list().hasUnsavedChanges()) << "only a column click counts as a change";

    m_actions.sortByExtension();
    // By extension, the same entries order as .gif, .htm, .php.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("..\\a\\c.gif"), QStringLiteral("..\\y\\a.htm"),
                                    QStringLiteral("..\\z\\b.php")}));
}

TEST_F(ListActionsTest, TheSortInformationShowsForTenSeconds)
{
    m_actions.showSortInfo();
    ASSERT_EQ(m_presenter.shown().size(), 1);
    EXPECT_EQ(m_presenter.shown().front().seconds, 10);
    EXPECT_EQ(m_presenter.shown().front().text,
              QStringLiteral("Um die Liste zu sortieren klicken Sie bitte auf eine Spalte wie \"Name\", \"Status\", "
                             "\"Größe\".\r\rBei jedem Klick auf die selbe Spalte wechselt die Sortierfolge (auf/ab)."
                             "\r\rEin Menü zum Sortieren erreichen Sie mit einem Klick der rechten Maustaste auf eine "
                             "der Spalten."));
}

// ---------------------------------------------------------------------------------------------
// Summary and tooltip

TEST_F(ListActionsTest, StatusSummaryText)
{
    // A German locale gives the decimal comma in the sizes.
    const QLocale german(QLocale::German, QLocale::Germany);
    const QString head = QStringLiteral("Status der Dateiliste                    \r\r");
    struct Case
    {
        const char *what;
        qsizetype entries;
        ListTotals totals;
        qint64 sentInRun;
        QString text;
    };
    // The expected texts show the rules. An empty list gets no file line, and a total of 0 gets no
    // size. 500 bytes read "500  b", 4096 read "4,00 kb" and three times 1024*1024 read "3,00 mb".
    // The tasks are the files to send plus the files to delete, 2 + 1 = 3. With 2048 bytes to send
    // and 1024 sent in the run, 1,00 kb remains, and once all 2048 are sent the "zu senden" line
    // goes.
    const Case cases[] = {
        {"empty list", 0, {}, 0, head + QStringLiteral("\r\r0 Aufgaben zu erledigen")},
        {"nothing to do", 2, {0, 0, 0, 500}, 0, head + QStringLiteral("2 Dateien mit 500  b \r\r0 Aufgaben zu erledigen")},
        {"entries of size zero", 2, {}, 0, head + QStringLiteral("2 Dateien \r\r0 Aufgaben zu erledigen")},
        {"sends and deletions", 3, {2048, 2, 1, 3 * 1024 * 1024}, 0,
         head
             + QStringLiteral("3 Dateien mit 3,00 mb \r\r2  Dateien senden\r\r1  Dateien löschen"
                              "\r\rzu senden 2,00 kb\r\r3 Aufgaben zu erledigen")},
        {"part of it sent", 3, {2048, 2, 0, 4096}, 1024,
         head + QStringLiteral("3 Dateien mit 4,00 kb \r\r2  Dateien senden\r\rzu senden 1,00 kb\r\r2 Aufgaben zu erledigen")},
        {"all of it sent", 3, {2048, 1, 0, 4096}, 2048,
         head + QStringLiteral("3 Dateien mit 4,00 kb \r\r1  Dateien senden\r\r1 Aufgaben zu erledigen")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ListActions::statusSummaryText(c.entries, c.totals, c.sentInRun, german), c.text) << c.what;

    load({entry("..\\a.htm", Changed)});
    // The summary reads the totals that a refresh computes, so the Changed entry gives one task.
    m_check.refreshStates();
    m_actions.showStatusSummary();
    ASSERT_EQ(m_presenter.shown().size(), 1);
    EXPECT_EQ(m_presenter.shown().front().seconds, 10);
    EXPECT_EQ(m_presenter.shown().front().kind, MessageKind::Information);
    EXPECT_TRUE(m_presenter.shown().front().text.endsWith(QStringLiteral("1 Aufgaben zu erledigen")));
}

TEST_F(ListActionsTest, TooltipShowsTheLocalPathAndTheModificationTime)
{
    // The entry name loses its leading "..\\", its backslashes become slashes and it is placed
    // behind the local root; the modification time follows on a second line.
    EXPECT_EQ(ListActions::tooltipText(QStringLiteral("/home/anna/seite/"), entry("..\\bilder\\logo.gif")),
              QStringLiteral("/home/anna/seite/bilder/logo.gif\nvom: 01.02.2020-10:00:00"));
}

} // namespace
