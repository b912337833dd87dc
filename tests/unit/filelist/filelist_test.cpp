/*
 * Tests FileList, which holds entries in row order and finds a row by entry name, ignoring letter
 * case as Qt folds it, through a hash index. Names stay unique in that sense: an append or a
 * renaming update that would collide is refused, while appendAll and reset skip later duplicates
 * and keep the first. The index must survive growth, renames and removals that move rows up.
 * hasUnsavedChanges and the unsavedChangesChanged signal follow edits that change something, and
 * markChanged, but not reset, markSaved or sort.
 */
#include "core/filelist/filelist.h"

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// Only the name and the state are set; every other field keeps its default.
FileEntry entry(const char *name, EntryState state = EntryState::UpToDate)
{
    FileEntry result;
    result.entryName = QString::fromUtf8(name);
    result.state = state;
    return result;
}

TEST(FileList, FindsNamesIgnoringCaseAndKeepsThemUnique)
{
    FileList list;
    ASSERT_TRUE(list.append(entry("..\\index.html")));
    ASSERT_TRUE(list.append(entry("..\\Bilder\\Logo.GIF")));
    EXPECT_FALSE(list.append(entry("..\\bilder\\logo.gif")));
    EXPECT_EQ(list.find(QStringLiteral("..\\BILDER\\logo.gif")), 1);
    EXPECT_EQ(list.find(QStringLiteral("..\\Übersicht.html")), -1);

    // Renaming row 1 to row 0's name in another case is refused. Changing only the case of its own
    // name is accepted, and the index follows it.
    FileEntry renamed = list.at(1);
    renamed.entryName = QStringLiteral("..\\INDEX.HTML");
    EXPECT_FALSE(list.update(1, renamed)) << "would collide with another entry";
    renamed.entryName = QStringLiteral("..\\bilder\\logo.gif");
    EXPECT_TRUE(list.update(1, renamed)) << "a change of letter case of the entry itself";
    EXPECT_EQ(list.find(QStringLiteral("..\\BILDER\\LOGO.GIF")), 1);

    list.remove(0);
    EXPECT_EQ(list.find(QStringLiteral("..\\bilder\\logo.gif")), 0) << "rows after a removal move up";
    // "..\\a" and "..\\b" are added. "..\\A" repeats "..\\a" and "..\\BILDER\\logo.gif" repeats
    // row 0, so 2 of the 4 go in and the size goes from 1 to 3.
    EXPECT_EQ(list.appendAll({entry("..\\a"), entry("..\\A"), entry("..\\BILDER\\logo.gif"), entry("..\\b")}), 2);
    EXPECT_EQ(list.size(), 3);

    list.reset({entry("..\\x"), entry("..\\X"), entry("..\\y")});
    EXPECT_EQ(list.size(), 2) << "a stored list with names differing only in case keeps the first";
}

TEST(FileList, FindsEveryNameAfterManyRenames)
{
    // Enough names that the index grows several times over and neighbours share runs of slots;
    // the renames take names out of the middle of such runs.
    const auto nameOf = [](int i) { return QStringLiteral("..\\ordner%1\\Datei%2.html").arg(i % 37).arg(i); };
    std::vector<FileEntry> entries;
    for (int i = 0; i < 3000; ++i)
        entries.push_back(FileEntry{nameOf(i), {}, {}, {}, {}, {}, {}, EntryState::UpToDate});
    FileList list;
    list.appendAll(entries);
    // Every third entry gets a new name. Afterwards its old name must be gone and its new name
    // must be found in any case, while every other entry must still be found by its upper-cased
    // name.
    for (int i = 0; i < 3000; i += 3) {
        FileEntry renamed = list.at(i);
        renamed.entryName = QStringLiteral("..\\neu\\%1").arg(i);
        ASSERT_TRUE(list.update(i, renamed));
    }
    for (int i = 0; i < 3000; ++i) {
        if (i % 3 == 0) {
            ASSERT_EQ(list.find(nameOf(i)), -1) << i;
            ASSERT_EQ(list.find(QStringLiteral("..\\NEU\\%1").arg(i)), i);
        } else {
            ASSERT_EQ(list.find(nameOf(i).toUpper()), i);
        }
    }

    // Letter case beyond ASCII, as Qt folds it: "Ä" and "ä", the Kelvin sign and "k".
    list.reset({entry("..\\Ärger.html"), entry("..\\\u212Aelvin.html")});
    EXPECT_EQ(list.find(QStringLiteral("..\\ärger.HTML")), 0);
    EXPECT_EQ(list.find(QStringLiteral("..\\kelvin.html")), 1);
    EXPECT_FALSE(list.append(entry("..\\KELVIN.html")));
}

TEST(FileList, UnsavedChangesFollowEveryChangeButNotLoadingOrSaving)
{
    FileList list;
    QList<bool> marks;
    QObject::connect(&list, &FileList::unsavedChangesChanged, [&](bool unsaved) { marks << unsaved; });

    // Loading a list, even one with a Changed entry, does not count as an unsaved change.
    list.reset({entry("..\\a"), entry("..\\b", EntryState::Changed)});
    EXPECT_FALSE(list.hasUnsavedChanges());

    struct Step
    {
        const char *what;
        std::function<void()> change;
        bool changes;
    };
    const Step steps[] = {
        {"same entry written back", [&] { list.update(0, list.at(0)); }, false},
        {"status text", [&] { FileEntry e = list.at(0); e.statusText = QStringLiteral("x"); list.update(0, e); }, true},
        {"state through bulk change", [&] { list.updateAll([](FileEntry &e) { e.state = EntryState::Ignored; return true; }); }, true},
        {"bulk change that changes nothing", [&] { list.updateAll([](FileEntry &) { return false; }); }, false},
        {"append", [&] { list.append(entry("..\\c")); }, true},
        {"remove", [&] { list.remove(0); }, true},
        {"remove if nothing matches", [&] { list.removeIf([](const FileEntry &) { return false; }); }, false},
        {"automatic sort", [&] { list.sort([](const FileEntry &l, const FileEntry &r) { return l.entryName > r.entryName; }); }, false},
        {"sort the user asked for", [&] { list.markChanged(); }, true},
    };
    for (const Step &step : steps) {
        // Each step starts from a saved list, so only that step's own effect is measured.
        list.markSaved();
        step.change();
        EXPECT_EQ(list.hasUnsavedChanges(), step.changes) << step.what;
    }
    EXPECT_FALSE(marks.isEmpty());
}

} // namespace

TEST(FileList, FindsEveryLetterInEitherCaseAtEveryPlaceOfAName)
{
    // Names are hashed several characters at a time: each ASCII character, in every place of
    // names of every length up to two such groups and more, must fold as a single one would.
    for (int length = 1; length <= 10; ++length) {
        for (int place = 0; place < length; ++place) {
            for (char16_t c = 0x20; c < 0x7F; ++c) {
                QString name(length, QLatin1Char('x'));
                name[place] = QChar(c);
                QString other = name;
                // For a letter, XOR with 0x20 swaps its case, as 'A' (0x41) to 'a' (0x61). For any
                // other character it gives a different character, as '1' (0x31) to 0x11, and that
                // character must not be found.
                other[place] = QChar(char16_t(c ^ 0x20));
                FileList list;
                list.reset({FileEntry{name, {}, {}, {}, {}, {}, {}, EntryState::UpToDate}});
                // OR with 0x20 lowers an upper-case ASCII letter, so one range check covers both
                // cases; '[' becomes '{' and stays outside the range.
                const bool letter = (c | 0x20) >= u'a' && (c | 0x20) <= u'z';
                ASSERT_EQ(list.find(other), letter ? 0 : -1) << name.toStdString() << " / " << other.toStdString();
                ASSERT_EQ(list.find(name), 0);
            }
        }
    }
}
