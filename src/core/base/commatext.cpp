/*
 * Splits and joins the comma text of settings lists. split walks the text once with a single index
 * shared with the skipBlanks helper, reads either a quoted or a bare item, then consumes blanks
 * and at most one comma. join quotes only the items that need it, so that split reads its output
 * back as the same items.
 */
#include "core/base/commatext.h"

namespace loftwing::commatext {

namespace {

constexpr QChar kQuote = u'"';
constexpr QChar kComma = u',';

bool isBlank(QChar c)
{
    // Blanks are the codes 1 to 32; outside quotes they separate items just as a comma does.
    return c.unicode() >= 1 && c.unicode() <= u' ';
}

bool needsQuotes(const QString &item)
{
    for (const QChar c : item) {
        if (c.unicode() <= u' ' || c == kQuote || c == kComma)
            return true;
    }
    return false;
}

} // namespace

QStringList split(const QString &text)
{
    QStringList items;
    const qsizetype size = text.size();
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < size && isBlank(text.at(i)))
            ++i;
    };
    skipBlanks();
    // Example: a, "b ""c""" d gives three items: a, then b "c", then d; the blank before d
    // separates like a comma.
    while (i < size) {
        QString item;
        if (text.at(i) == kQuote) {
            // A quoted item ends at a single quote; a doubled quote stands for one quote.
            ++i;
            while (i < size) {
                if (text.at(i) == kQuote) {
                    if (i + 1 < size && text.at(i + 1) == kQuote) {
                        item += kQuote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
            // Characters glued to the closing quote belong to nothing and are passed over.
            while (i < size && !isBlank(text.at(i)) && text.at(i) != kComma)
                ++i;
        } else {
            const qsizetype start = i;
            // A bare item runs up to the first blank or comma, so it can hold neither.
            while (i < size && text.at(i).unicode() > u' ' && text.at(i) != kComma)
                ++i;
            item = text.mid(start, i - start);
        }
        items.append(item);
        skipBlanks();
        if (i < size && text.at(i) == kComma) {
            ++i;
            skipBlanks();
        }
    }
    return items;
}

QString join(const QStringList &items)
{
    // split of an empty text gives no items, so a lone empty item is written as two quotes to come
    // back as one item.
    if (items.size() == 1 && items.first().isEmpty())
        return QStringLiteral("\"\"");
    QString text;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += kComma;
        const QString &item = items.at(i);
        if (needsQuotes(item)) {
            QString quoted = item;
            quoted.replace(kQuote, QStringLiteral("\"\""));
            text += kQuote + quoted + kQuote;
        } else {
            text += item;
        }
    }
    return text;
}

} // namespace loftwing::commatext
