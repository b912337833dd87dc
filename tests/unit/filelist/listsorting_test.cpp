/*
 * Checks that listsorting::sort reorders a FileList exactly as std::stable_sort would, for each
 * key and in both directions. For most keys the comparison is listsorting::compare; for
 * BySelection it is the selected flags. The test also checks the selected rows that sort returns
 * against where the selected entries end up. The entries come from a seeded generator, so each run
 * sorts the same 3000 entries and a failing row can be found again.
 */
#include "core/filelist/filelist.h"
#include "core/filelist/listsorting.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

using namespace loftwing;

namespace {

// Names and times of every kind the comparisons meet: plain ASCII in both cases, umlauts,
// letters whose folding leaves Latin-1 or the BMP, backslashes, dots and empty parts; times of
// the usual form (many equal), and texts of other forms.
std::vector<FileEntry> mixedEntries(int count)
{
    // A fixed seed keeps the entries, and so any failing key and row, the same on each run.
    std::mt19937 random(4711);
    // Gives a value from 0 to n - 1.
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const QStringList pieces = {"a", "B", "z", "Z", "_", "-", ".", "\\", "0", "9", "ä", "Ä", "ß", "ẞ", "µ", "\u212A",
                                "k", "é", "É", "\U00010400", "\U00010428", "[", "~"};
    const QStringList folders = {"..\\", "..\\Bilder\\", "..\\bilder\\", "..\\BILDER\\alt\\", "..\\Übersicht\\",
                                 "..\\übersicht\\", "..\\a\\", "..\\a\\b\\", "..\\A_\\", ""};
    const auto text = [&] {
        QString result;
        // Zero to five pieces, so empty names, extensions and sub-texts occur as well.
        for (int length = pick(6); length > 0; --length)
            result += pieces[pick(int(pieces.size()))];
        return result;
    };
    const auto timestamp = [&] {
        switch (pick(12)) {
        case 0: return QString();
        case 1: return QStringLiteral("3.4.2020-10:00:00");
        case 2: return QStringLiteral("01.02.2020-10:00");
        case 3: return QStringLiteral("01.02.2O20-10:00:00");
        case 4: return QStringLiteral("01x02x2020x10x00x00");
        case 5: return QStringLiteral("01-02-2020 10:00:00");
        case 6: return text();
        // Five of the twelve cases give the usual form, built from few values: days 1 to 3, months
        // 1 to 2, years 2019 to 2020, hours 0 to 2, minutes 00 or 30 and seconds 00 or 02. That
        // makes at most 3 * 2 * 2 * 3 * 2 * 2 = 144 distinct times, so ties are frequent and a
        // stable sort must keep their order.
        default:
            return QStringLiteral("%1.%2.%3-%4:%5:%6")
                .arg(1 + pick(3), 2, 10, QLatin1Char('0'))
                .arg(1 + pick(2), 2, 10, QLatin1Char('0'))
                .arg(2019 + pick(2))
                .arg(pick(3), 2, 10, QLatin1Char('0'))
                .arg(pick(2) * 30, 2, 10, QLatin1Char('0'))
                .arg(pick(2) * 2, 2, 10, QLatin1Char('0'));
        }
    };
    std::vector<FileEntry> entries;
    for (int i = 0; i < count; ++i) {
        FileEntry entry;
        // Two calls in three add a dot and an extension, which may itself be empty.
        entry.entryName = folders[pick(int(folders.size()))] + text() + (pick(3) ? QStringLiteral(".") + text() : QString());
        entry.statusText = text();
        entry.sizeText = QString::number(pick(5000));
        entry.modifiedText = timestamp();
        entry.sentText = timestamp();
        entry.transferText = timestamp();
        entry.state = EntryState(pick(kEntryStateCount));
        entries.push_back(entry);
    }
    return entries;
}

TEST(ListSorting, EveryKeyGivesTheOrderOfAStableSortByItsComparison)
{
    const std::vector<FileEntry> entries = mixedEntries(3000);
    // Walks every key value from ByName to ByExtension, which takes them to be consecutive.
    for (int key = listsorting::ByName; key <= listsorting::ByExtension; ++key) {
        for (const bool descending : {false, true}) {
            FileList list;
            list.reset(entries);
            std::vector<bool> selected(size_t(list.size()));
            // Every seventh row, starting at row 3, is selected.
            for (size_t row = 0; row < selected.size(); ++row)
                selected[row] = row % 7 == 3;

            std::vector<size_t> expected(selected.size());
            std::iota(expected.begin(), expected.end(), size_t(0));
            // A copy of the order before sorting, since sort changes the list in place.
            const std::vector<FileEntry> before = list.entries();
            // Sorts row indexes rather than entries, so that each selected flag can be followed to
            // its new row.
            std::stable_sort(expected.begin(), expected.end(), [&](size_t a, size_t b) {
                int result = key == listsorting::BySelection
                                 ? int(selected[a]) - int(selected[b])
                                 : listsorting::compare(before[a], before[b], listsorting::Key(key));
                // Equal entries give false in both directions, so descending keeps ties in their
                // original order rather than reversing them.
                return descending ? result > 0 : result < 0;
            });

            // Reorders the list and returns the new rows of the entries that were selected.
            const std::vector<qsizetype> newSelection = listsorting::sort(list, listsorting::Key(key), descending, selected);
            std::vector<qsizetype> expectedSelection;
            for (size_t row = 0; row < expected.size(); ++row) {
                ASSERT_EQ(list.at(qsizetype(row)), before[expected[row]])
                    << "key " << key << (descending ? " descending" : " ascending") << ", row " << row;
                // Rows are walked in their new order, so the expected selection comes out
                // ascending.
                if (selected[expected[row]])
                    expectedSelection.push_back(qsizetype(row));
            }
            EXPECT_EQ(newSelection, expectedSelection) << "key " << key;
        }
    }
}

} // namespace
