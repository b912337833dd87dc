/*
 * Checks the text file helpers: encode ends every line in the chosen form, decode finds the
 * encoding and binary content so a save writes the same bytes back, and write and read report
 * failures as text without leaving a temporary file.
 */
#include "core/editor/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing;
using textfile::Encoding;
using textfile::LineEndings;

TEST(TextFile, EveryLineIsEndedInTheFormOfSavingTheLastOneToo)
{
    struct Case
    {
        const char *text;
        LineEndings form;
        QByteArray expected;
    };
    // Worked: "a\rb\r\n\r\nc" for Unix turns the lone CR and each CR LF into one LF, keeps the
    // empty line and adds a final LF, giving "a\nb\n\nc\n"; an empty text gets no line end.
    const Case cases[] = {
        {"a\r\nb", LineEndings::Unix, "a\nb\n"},
        {"a\nb\n", LineEndings::Windows, "a\r\nb\r\n"},
        {"a\rb\r\n\r\nc", LineEndings::Unix, "a\nb\n\nc\n"},
        {"a\n\n", LineEndings::Unix, "a\n\n"},
        {"", LineEndings::Windows, ""},
        {"\n", LineEndings::Windows, "\r\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(textfile::encode(QString::fromUtf8(c.text), c.form, Encoding::Utf8), c.expected) << c.text;
}

TEST(TextFile, AFileIsWrittenBackInTheEncodingItCameIn)
{
    // These bytes are not valid UTF-8, so decode reads them as Windows-1252.
    const QByteArray latin = "Gr\xfc\xdf" "e \x80\n";
    const textfile::ReadResult read = textfile::decode(latin);
    ASSERT_EQ(read.encoding, Encoding::Windows1252);
    EXPECT_EQ(read.text, QString::fromUtf8("Grüße €\n"));
    EXPECT_EQ(textfile::encode(read.text, LineEndings::Unix, read.encoding), latin);
    // Characters that Windows-1252 cannot hold are written as '?'.
    EXPECT_EQ(textfile::encode(QString::fromUtf8("€ \u4e2d"), LineEndings::Unix, Encoding::Windows1252), "\x80 ?\n");

    // With a byte order mark the encoding records it and encode writes it back; valid UTF-8
    // without one is plain Utf8.
    const QByteArray marked = "\xef\xbb\xbf" "Gr\xc3\xbc\xc3\x9f" "e\n";
    const textfile::ReadResult utf8 = textfile::decode(marked);
    EXPECT_EQ(utf8.encoding, Encoding::Utf8WithByteOrderMark);
    EXPECT_EQ(utf8.text, QString::fromUtf8("Grüße\n"));
    EXPECT_EQ(textfile::encode(utf8.text, LineEndings::Unix, utf8.encoding), marked);
    EXPECT_EQ(textfile::decode("Gr\xc3\xbc\xc3\x9f" "e").encoding, Encoding::Utf8);
    EXPECT_FALSE(utf8.looksBinary);
    // Content holding zero bytes is flagged as binary here.
    EXPECT_TRUE(textfile::decode(QByteArray("PK\x03\x04\0\0", 6)).looksBinary);
}

TEST(TextFile, AFailedSaveSaysWhyAndAFailedReadToo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("index.htm"));
    // An empty string means the write succeeded; the second write replaces the first.
    EXPECT_EQ(textfile::write(path, "alt\n"), QString());
    EXPECT_EQ(textfile::write(path, "neu\n"), QString());
    EXPECT_EQ(textfile::read(path).text, QStringLiteral("neu\n"));
    // A folder in the way of the file, and a file in the way of its folder.
    EXPECT_FALSE(textfile::write(dir.path(), "x").isEmpty());
    EXPECT_FALSE(textfile::write(path + QStringLiteral("/unter.txt"), "x").isEmpty());
    // The failed writes left the earlier content in place.
    EXPECT_EQ(textfile::read(path).text, QStringLiteral("neu\n"));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).size() == 1) << "no temporary file is left behind";

    // A missing file and a folder both fail to read with the same message.
    for (const QString &unreadable : {dir.filePath(QStringLiteral("fehlt.txt")), dir.path()}) {
        const textfile::ReadResult result = textfile::read(unreadable);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.contains(QStringLiteral("kann nicht gelesen werden"))) << result.error.toStdString();
    }
}
