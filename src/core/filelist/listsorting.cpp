#include "core/filelist/listsorting.h"

#include "core/filelist/filelist.h"
#include "core/shell/textforms.h"

#include <algorithm>
#include <numeric>

namespace loftwing::listsorting {

namespace {

int sign(int value)
{
    return (value > 0) - (value < 0);
}

QStringView folderPart(const QString &name)
{
    return QStringView(name).left(name.lastIndexOf(QLatin1Char('\\')) + 1);
}

QStringView fileNamePart(const QString &name)
{
    return QStringView(name).mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
}

QStringView extensionPart(const QString &name)
{
    const QStringView fileName = fileNamePart(name);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QStringView() : fileName.mid(dot);
}

} // namespace

int compare(const FileEntry &left, const FileEntry &right, Key key)
{
    switch (key) {
    case ByName: {
        const int folders = sign(folderPart(left.EntryName).compare(folderPart(right.EntryName), Qt::CaseInsensitive));
        return folders != 0 ? folders : sign(left.EntryName.compare(right.EntryName, Qt::CaseInsensitive));
    }
    case ByStatus: return sign(left.StatusText.compare(right.StatusText));
    case ByMarker: return sign(left.MarkerText.compare(right.MarkerText));
    case BySize:
        if (left.SizeText.size() != right.SizeText.size())
            return left.SizeText.size() < right.SizeText.size() ? -1 : 1;
        return sign(left.SizeText.compare(right.SizeText));
    case ByModified: return sign(textforms::compareTimestamps(left.ModifiedText, right.ModifiedText));
    case BySent: return sign(textforms::compareTimestamps(left.SentText, right.SentText));
    case ByTransfer: return sign(textforms::compareTimestamps(left.TransferText, right.TransferText));
    case ByState: return sign(int(left.State) - int(right.State));
    case BySelection: return 0;
    case ByFileName:
        return sign(fileNamePart(left.EntryName).compare(fileNamePart(right.EntryName), Qt::CaseInsensitive));
    case ByExtension:
        return sign(extensionPart(left.EntryName).compare(extensionPart(right.EntryName), Qt::CaseInsensitive));
    }
    return 0;
}

std::vector<qsizetype> sort(FileList &list, Key key, bool descending, std::vector<bool> selected)
{
    const qsizetype count = list.size();
    selected.resize(size_t(count), false);
    std::vector<qsizetype> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    const std::vector<FileEntry> &entries = list.entries();
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        int result = key == BySelection ? int(selected[size_t(a)]) - int(selected[size_t(b)])
                                        : compare(entries[size_t(a)], entries[size_t(b)], key);
        if (descending)
            result = -result;
        return result < 0;
    });
    list.reorder(order);
    std::vector<qsizetype> newSelection;
    for (qsizetype row = 0; row < count; ++row) {
        if (selected[size_t(order[size_t(row)])])
            newSelection.push_back(row);
    }
    return newSelection;
}

} // namespace loftwing::listsorting
