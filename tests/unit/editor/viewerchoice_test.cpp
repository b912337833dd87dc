/*
 * Checks which viewer opens a file, image, text or none: a known extension decides first, and
 * otherwise the first bytes do. With true as the second argument only the name is used, for server
 * paths that cannot be read.
 */
#include "core/editor/viewerchoice.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing;
using viewerchoice::Viewer;

TEST(ViewerChoice, ByExtensionThenByTheFirstBytes)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        QByteArray content;
        Viewer expected;
    };
    // A known image extension wins even for an empty file; a known binary one gives none. Without
    // one, text is chosen unless a zero byte lies within the first 256 bytes, so one at byte 300
    // still gives text. Extensions match whole, so ".c" is not taken for ".class".
    const Case cases[] = {
        {"a.GIF", "GIF89a", Viewer::Image},
        {"logo.png", "\x89PNG", Viewer::Image},
        {"empty.png", "", Viewer::Image}, // the image window itself refuses an empty file
        {"a.zip", "PK", Viewer::None},
        {"lib.so", "ELF", Viewer::None},
        {"prog.c", "int main() {}\n", Viewer::Text}, // ".c" is not a part of ".class"
        {"bild.jp", "text", Viewer::Text},           // nor ".jp" one of ".jpg"
        {"readme", "Hallo\r\n\tWelt\x1a", Viewer::Text},
        {"readme2", QByteArray("Hallo\0Welt", 10), Viewer::None},
        {"leer", "", Viewer::Text},
        {"umlaut.txt", "Gr\xc3\xbc\xc3\x9f" "e", Viewer::Text},
        {"spaet", QByteArray(300, 'a') + QByteArray(1, '\0'), Viewer::Text}, // past the first 256 bytes
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QLatin1String(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        EXPECT_EQ(viewerchoice::choose(path), c.expected) << c.name;
    }
    // A file that cannot be opened gives no viewer.
    EXPECT_EQ(viewerchoice::choose(dir.filePath(QStringLiteral("fehlt"))), Viewer::None);
    EXPECT_EQ(viewerchoice::choose(QStringLiteral("/www/index.htm"), true), Viewer::Text);
    EXPECT_EQ(viewerchoice::choose(QStringLiteral("/www/setup.EXE"), true), Viewer::None);
    EXPECT_EQ(viewerchoice::choose(QStringLiteral("/www/logo.Jpeg"), true), Viewer::Image);
    // A dot in a folder name is not taken as the extension.
    EXPECT_EQ(viewerchoice::extensionOf(QStringLiteral("/a.b/readme")), QString());
}
