#pragma once

#include <QByteArray>
#include <QString>

// Text written by the Windows program is in the Windows-1252 code page; everything this program
// writes is UTF-8. Readers take UTF-8 when the bytes are valid UTF-8 and Windows-1252 otherwise.
namespace loftwing::legacytext {

bool isValidUtf8(const char *data, qsizetype size);
QString fromWindows1252(const char *data, qsizetype size);
QString decode(const char *data, qsizetype size);
inline QString decode(const QByteArray &bytes)
{
    return decode(bytes.constData(), bytes.size());
}

} // namespace loftwing::legacytext
