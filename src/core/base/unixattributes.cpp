/*
 * Converts between the 11-character permission text and three octal digits by mapping each flag
 * number to a place and a letter in the text. Before any place is written, a short text is padded
 * from the empty text, so writes never go past its end.
 */
#include "core/base/unixattributes.h"

namespace loftwing::unixattributes {

namespace {

constexpr int kTextLength = 11;
constexpr int kGroupWidth = 4; // three flags and the blank after them

// The rest of "--- --- ---" is added from the text's own length on: "rw" becomes "rw- --- ---". A
// longer text is returned with its extra characters kept.
QString completed(const QString &text)
{
    if (text.size() >= kTextLength)
        return text;
    return text + emptyPermissionText().mid(text.size());
}

} // namespace

QString emptyPermissionText()
{
    return QStringLiteral("--- --- ---");
}

int flagPlace(int flag)
{
    // Flag 5 (group execute) lies in group 5 / 3 = 1, so 1 * 4 + 5 % 3 = 6.
    return (flag / 3) * kGroupWidth + flag % 3;
}

QChar flagLetter(int flag)
{
    static constexpr char letters[] = {'r', 'w', 'x'};
    return QLatin1Char(letters[flag % 3]);
}

bool isFlagSet(const QString &text, int flag)
{
    const int place = flagPlace(flag);
    return place < text.size() && text.at(place) == flagLetter(flag);
}

QString withFlag(const QString &text, int flag, bool set)
{
    QString result = completed(text);
    result[flagPlace(flag)] = set ? flagLetter(flag) : QLatin1Char('-');
    return result;
}

QString octalFromPermissionText(const QString &text)
{
    QString digits;
    for (int group = 0; group < 3; ++group) {
        int digit = 0;
        for (int bit = 0; bit < 3; ++bit) {
            // 4 >> bit gives 4, 2 and 1 for read, write and execute: "rwx r-x r--" gives "754".
            if (isFlagSet(text, group * 3 + bit))
                digit += 4 >> bit;
        }
        digits.append(QLatin1Char(char('0' + digit)));
    }
    return digits;
}

std::array<int, 3> readOctalCode(const QString &code)
{
    const QString trimmed = code.trimmed();
    std::array<int, 3> digits{0, 0, 0};
    // Characters are taken by position, so an invalid one counts as 0 in its own group and does
    // not shift the later digits: "7a5" gives 7, 0, 5.
    for (int group = 0; group < 3 && group < trimmed.size(); ++group) {
        const QChar character = trimmed.at(group);
        if (character >= QLatin1Char('0') && character <= QLatin1Char('7'))
            digits[group] = character.unicode() - '0';
    }
    return digits;
}

QString permissionTextFromOctal(const QString &code, const QString &text)
{
    const std::array<int, 3> digits = readOctalCode(code);
    QString result = completed(text);
    for (int group = 0; group < 3; ++group) {
        for (int bit = 0; bit < 3; ++bit) {
            const int flag = group * 3 + bit;
            // Only the nine flag places are written, so whatever the text holds at places 3 and 7
            // stays.
            result[flagPlace(flag)] = (digits[group] & (4 >> bit)) ? flagLetter(flag) : QLatin1Char('-');
        }
    }
    return result;
}

bool ownerKeepsFolderAccess(const QString &code)
{
    // Only the first character counts and the code is not trimmed: a leading blank or an empty
    // code gives false.
    return !code.isEmpty() && code.at(0) >= QLatin1Char('6') && code.at(0) <= QLatin1Char('9');
}

} // namespace loftwing::unixattributes
