/*
 * Compares and sorts the file list's entries by a key. compare handles one pair of entries at a
 * time. sort first prepares, once per entry, the keys that are costly to compare: case-folded name
 * parts and timestamps turned into numbers. It then orders the rows with a stable sort, or by
 * counting into buckets for the state and the selection. Finally it reorders the list and maps the
 * selection flags to the rows where the entries now stand.
 */
#include "core/filelist/listsorting.h"

#include "core/base/textforms.h"
#include "core/filelist/filelist.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>

namespace loftwing::listsorting {

namespace {

int sign(int value)
{
    // Collapses any comparison result to -1, 0 or 1; sign(-37) is -1, sign(5) is 1.
    return (value > 0) - (value < 0);
}

QStringView folderPart(const QString &name)
{
    // With no backslash, lastIndexOf gives -1, so left(0) is empty; "a\\b\\c.txt" gives "a\\b\\".
    return QStringView(name).left(name.lastIndexOf(QLatin1Char('\\')) + 1);
}

QStringView fileNamePart(const QString &name)
{
    // With no backslash, mid(0) keeps the whole name.
    return QStringView(name).mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
}

QStringView extensionPart(const QString &name)
{
    const QStringView fileName = fileNamePart(name);
    // Only the file name part is searched, so a dot in a folder name is never taken; "a.tar.gz"
    // gives ".gz", dot included.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QStringView() : fileName.mid(dot);
}

// Texts compared ignoring case, a fixed number of parts per entry, compared part by part.
// Texts of plain ASCII (nearly every file name) keep a lower-case copy that compares bytewise
// in the same order; where either text holds anything else, the texts themselves are compared.
class FoldedTexts
{
public:
    // Texts must be added entry by entry, exactly partsPerEntry per entry and in part order,
    // because compare finds them at entry * parts + part.
    FoldedTexts(size_t entryCount, size_t partsPerEntry) : m_parts(partsPerEntry)
    {
        m_texts.reserve(entryCount * partsPerEntry);
    }

    void add(QStringView text)
    {
        // lowerStart is where this text's lower-case bytes begin in the shared m_lower buffer.
        Text folded{text, qsizetype(m_lower.size())};
        for (const QChar c : text) {
            const char16_t unit = c.unicode();
            if (unit >= 0x80) {
                // This text's bytes are the last ones appended, so cutting m_lower back to
                // lowerStart drops only them; -1 then sends the text to Qt's comparison.
                m_lower.resize(size_t(folded.lowerStart));
                folded.lowerStart = -1;
                break;
            }
            // Only A to Z are folded: 'Q' (0x51) becomes 'q' (0x71); every other ASCII unit is
            // kept as it is.
            m_lower.push_back(char(unit >= u'A' && unit <= u'Z' ? unit - u'A' + u'a' : unit));
        }
        m_texts.push_back(folded);
    }

    int compare(size_t leftEntry, size_t rightEntry) const
    {
        for (size_t part = 0; part < m_parts; ++part) {
            // The first part that differs decides; for ByName the folder part is compared before
            // the whole name.
            if (const int result = compare(m_texts[leftEntry * m_parts + part], m_texts[rightEntry * m_parts + part]))
                return result;
        }
        return 0;
    }

private:
    struct Text
    {
        QStringView text;
        qsizetype lowerStart; // -1: not plain ASCII
    };

    int compare(const Text &left, const Text &right) const
    {
        if (left.lowerStart < 0 || right.lowerStart < 0)
            return sign(left.text.compare(right.text, Qt::CaseInsensitive));
        // In plain ASCII each unit is one byte, so the text sizes are also byte counts into
        // m_lower.
        const qsizetype common = std::min(left.text.size(), right.text.size());
        if (const int bytes = std::memcmp(m_lower.data() + left.lowerStart, m_lower.data() + right.lowerStart, size_t(common)))
            return sign(bytes);
        // When the common prefix is equal, the shorter text comes first: "abc" before "abcd".
        return left.text.size() == right.text.size() ? 0 : (left.text.size() < right.text.size() ? -1 : 1);
    }

    size_t m_parts;
    std::vector<Text> m_texts;
    std::string m_lower;
};

// A timestamp of the usual form "dd.mm.yyyy-hh:mm:ss" as the number yyyymmddhhmmss, which
// orders like textforms::compareTimestamps (the date's separators take no part there, the
// time's colons do); -1 for any other text.
qint64 timestampNumber(QStringView text)
{
    // Only the length and the two time colons are checked here; the other separators may be any
    // characters.
    if (text.size() != 19 || text[13] != u':' || text[16] != u':')
        return -1;
    qint64 number = 0;
    // The positions are read year, month, day, hour, minute, second; each digit is appended as
    // number * 10 + digit.
    for (const qsizetype position : {6, 7, 8, 9, 3, 4, 0, 1, 11, 12, 14, 15, 17, 18}) {
        const char16_t digit = text[position].unicode();
        // Any non-digit gives -1, which sort takes as "compare the texts instead".
        if (digit < u'0' || digit > u'9')
            return -1;
        number = number * 10 + (digit - u'0');
    }
    return number;
}

// The rows in sorted order, stable, by a comparison of rows (negative, zero or positive).
template <typename Compare>
std::vector<qsizetype> sortedOrder(qsizetype count, bool descending, const Compare &compareRows)
{
    std::vector<qsizetype> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // Descending flips the test instead of reversing the result, so rows that compare equal keep
    // their current order in both directions.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int result = compareRows(size_t(a), size_t(b));
        return descending ? result > 0 : result < 0;
    });
    return order;
}

// The rows in sorted order, stable, by a key of few values (a state, a mark): counted into
// buckets in one pass instead of compared.
std::vector<qsizetype> orderByBuckets(const std::vector<int> &bucketOfRow, int bucketCount, bool descending)
{
    // This is a counting sort. Counts are stored one slot higher, so the partial sums give each
    // bucket's first position. For buckets {1,0,1} with two buckets, the counts [0,1,2] become
    // [0,1,3], and the order comes out {1,0,2}. Each bucket value must lie in 0 to bucketCount -
    // 1.
    std::vector<qsizetype> firstOfBucket(size_t(bucketCount) + 1, 0);
    for (const int bucket : bucketOfRow)
        ++firstOfBucket[size_t(descending ? bucketCount - 1 - bucket : bucket) + 1];
    std::partial_sum(firstOfBucket.begin(), firstOfBucket.end(), firstOfBucket.begin());
    std::vector<qsizetype> order(bucketOfRow.size());
    for (size_t row = 0; row < bucketOfRow.size(); ++row) {
        // Descending mirrors the bucket numbers; rows within a bucket still keep their current
        // order.
        const int bucket = descending ? bucketCount - 1 - bucketOfRow[row] : bucketOfRow[row];
        order[size_t(firstOfBucket[size_t(bucket)]++)] = qsizetype(row);
    }
    return order;
}

} // namespace

int compare(const FileEntry &left, const FileEntry &right, Key key)
{
    switch (key) {
    case ByName: {
        const int folders = sign(folderPart(left.entryName).compare(folderPart(right.entryName), Qt::CaseInsensitive));
        // Entries are grouped by folder first; the whole name then decides within a folder.
        return folders != 0 ? folders : sign(left.entryName.compare(right.entryName, Qt::CaseInsensitive));
    }
    case ByStatus: return sign(left.statusText.compare(right.statusText));
    case ByMarker: return sign(left.markerText.compare(right.markerText));
    case BySize:
        if (left.sizeText.size() != right.sizeText.size())
            return left.sizeText.size() < right.sizeText.size() ? -1 : 1;
        return sign(left.sizeText.compare(right.sizeText));
    case ByModified: return sign(textforms::compareTimestamps(left.modifiedText, right.modifiedText));
    case BySent: return sign(textforms::compareTimestamps(left.sentText, right.sentText));
    case ByTransfer: return sign(textforms::compareTimestamps(left.transferText, right.transferText));
    case ByState: return sign(int(left.state) - int(right.state));
    // The selection flags are not available here; sort handles this key with buckets instead.
    case BySelection: return 0;
    case ByFileName:
        return sign(fileNamePart(left.entryName).compare(fileNamePart(right.entryName), Qt::CaseInsensitive));
    case ByExtension:
        return sign(extensionPart(left.entryName).compare(extensionPart(right.entryName), Qt::CaseInsensitive));
    }
    return 0;
}

std::vector<qsizetype> sort(FileList &list, Key key, bool descending, std::vector<bool> selected)
{
    const qsizetype count = list.size();
    // Missing flags count as unselected, and flags past the list's end are dropped.
    selected.resize(size_t(count), false);
    const std::vector<FileEntry> &entries = list.entries();
    // The sort compares every entry about twenty times in a large list; the keys that are dear
    // to compare are prepared once per entry instead.
    std::vector<qsizetype> order;
    switch (key) {
    case ByName:
    case ByFileName:
    case ByExtension: {
        // Two parts for ByName, folder part then whole name, the same order that compare uses.
        FoldedTexts texts(entries.size(), key == ByName ? 2 : 1);
        for (const FileEntry &entry : entries) {
            if (key == ByName)
                texts.add(folderPart(entry.entryName));
            texts.add(key == ByExtension ? extensionPart(entry.entryName)
                                         : key == ByName ? QStringView(entry.entryName) : fileNamePart(entry.entryName));
        }
        order = sortedOrder(count, descending, [&](size_t a, size_t b) { return texts.compare(a, b); });
        break;
    }
    case ByModified:
    case BySent:
    case ByTransfer: {
        // A pointer to member picks the timestamp field once, so the loop and the comparison read
        // the same field.
        QString FileEntry::*const field = key == ByModified ? &FileEntry::modifiedText
                                        : key == BySent     ? &FileEntry::sentText
                                                            : &FileEntry::transferText;
        std::vector<qint64> numbers;
        numbers.reserve(entries.size());
        for (const FileEntry &entry : entries)
            numbers.push_back(timestampNumber(entry.*field));
        order = sortedOrder(count, descending, [&](size_t a, size_t b) {
            // Numeric only when both texts have the usual form; a mixed or unusual pair falls back
            // to textforms::compareTimestamps, as compare does.
            if (numbers[a] >= 0 && numbers[b] >= 0)
                return numbers[a] == numbers[b] ? 0 : (numbers[a] < numbers[b] ? -1 : 1);
            return sign(textforms::compareTimestamps(entries[a].*field, entries[b].*field));
        });
        break;
    }
    case ByState: {
        std::vector<int> states;
        states.reserve(entries.size());
        for (const FileEntry &entry : entries)
            states.push_back(int(entry.state));
        // Each state number must be below kEntryStateCount to index a bucket.
        order = orderByBuckets(states, kEntryStateCount, descending);
        break;
    }
    case BySelection: {
        // true becomes bucket 1, so unselected entries come first when ascending.
        std::vector<int> marks(selected.begin(), selected.end());
        order = orderByBuckets(marks, 2, descending);
        break;
    }
    default:
        // The remaining keys (status, marker, size) are compared through compare on each call.
        order = sortedOrder(count, descending, [&](size_t a, size_t b) { return compare(entries[a], entries[b], key); });
        break;
    }
    // order holds the old rows in their new sequence, so order[row] is the former row of the entry
    // now at row.
    list.reorder(order);
    std::vector<qsizetype> newSelection;
    for (qsizetype row = 0; row < count; ++row) {
        // The new rows come out ascending, as ListSelection's selectedRows lists them.
        if (selected[size_t(order[size_t(row)])])
            newSelection.push_back(row);
    }
    return newSelection;
}

} // namespace loftwing::listsorting
