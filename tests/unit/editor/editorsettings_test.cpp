/*
 * Checks the editor options: how a number field is corrected when it is left holding a value
 * outside its range, which characters typing keeps, and how the settings are saved to a
 * SettingsStore file and loaded back. Damaged or missing stored values fall back to the defaults
 * one by one.
 */
#include "core/editor/editorsettings.h"

#include "core/base/settingsstore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// Key under which the editor's values are stored; the test reads and damages values there
// directly.
const QString kKey = QStringLiteral("Software\\Orvanta\\Loftwing\\Forms\\Editor");

} // namespace

TEST(EditorSettings, NumberFieldsFallBackWhenLeftOutsideTheirRange)
{
    using namespace editorfields;
    struct Case
    {
        const char *text;
        Range range;
        int expected;
    };
    // Worked: a value out of range falls back to the field's default, not to the nearest limit, so
    // 2000 for the margin gives 80 and not 1000. Surrounding spaces are trimmed, and an empty
    // field also gives the default.
    const Case cases[] = {
        {"0", kMarginColumn, 80},    {"2000", kMarginColumn, 80}, {"60", kMarginColumn, 60},
        {"1000", kMarginColumn, 1000}, {" 120 ", kMarginColumn, 120}, {"", kMarginColumn, 80},
        {"17", kBlockIndent, 2},      {"16", kBlockIndent, 16},    {"0", kGutterWidth, 32},
        {"100", kGutterWidth, 100},   {"21", kSpacesInTab, 1},     {"20", kSpacesInTab, 20},
    };
    for (const Case &c : cases)
        EXPECT_EQ(afterLeaving(QLatin1String(c.text), c.range), c.expected) << c.text;
    // Typing keeps only the digits, dropping letters, minus, backspace and comma; with true as the
    // second argument commas stay and spaces go, for a list of tab stops.
    EXPECT_EQ(typed(QStringLiteral("1a2-3\b,4")), QStringLiteral("1234"));
    EXPECT_EQ(typed(QStringLiteral("9, 17;x"), true), QStringLiteral("9,17"));
}

TEST(EditorSettings, SavedAndLoadedAgainWhatIsMissingKeepsItsDefault)
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("settings.reg")));
    // A store without the key loads default-constructed settings.
    EXPECT_EQ(EditorSettings::load(store), EditorSettings()) << "no key: the defaults";

    EditorSettings changed;
    changed.gutterWidth = 50;
    changed.marginColumn = 100;
    changed.wordWrap = true;
    changed.tabStops = QStringLiteral("5,9");
    changed.set(EditorSettings::SyntaxColours, true);
    changed.set(EditorSettings::Gutter, false);
    changed.set(EditorSettings::TabCharacter, true);
    changed.gutterColour = 0x00FF8000;
    changed.save(store);
    // Boolean values are stored as the text "True".
    EXPECT_EQ(store.readString(kKey, QStringLiteral("Memo1_WordWrap")), QStringLiteral("True"));
    EXPECT_EQ(EditorSettings::load(store), changed);

    // Damage follows: a width that is no number, a deleted margin, a set written without brackets,
    // an unknown name inside a set, and an empty colour.
    store.writeString(kKey, QStringLiteral("Memo1_GutterWidth"), QStringLiteral("breit"));
    store.deleteValue(kKey, QStringLiteral("Memo1_MarginPos"));
    store.writeString(kKey, QStringLiteral("Memo1_Options"), QStringLiteral("Gutter,LineNumbers"));
    store.writeString(kKey, QStringLiteral("Memo1_StringsOptions"), QStringLiteral("[AutoIndent, Unbekannt]"));
    store.writeString(kKey, QStringLiteral("Memo1_GutterBrush.Color"), QString());
    const EditorSettings loaded = EditorSettings::load(store);
    EXPECT_EQ(loaded.gutterWidth, 32);
    EXPECT_EQ(loaded.marginColumn, 80);
    EXPECT_EQ(loaded.display, EditorSettings().display) << "a set without brackets is not applied";
    // Inside brackets unknown names are ignored and the known ones kept.
    EXPECT_EQ(loaded.editing, quint32(EditorSettings::AutoIndent));
    // An empty colour string leaves the optional colour unset instead of reading a value.
    EXPECT_FALSE(loaded.gutterColour.has_value());
}
