#pragma once

#include <QString>

#include <optional>

namespace loftwing {

class SettingsStore;

// What the editor shows and how it edits, as stored under "Forms\Editor". The two option sets
// are stored as "[" + names separated by "," + "]".
struct EditorSettings
{
    // What the text area shows.
    enum Display : quint32 {
        RightMargin = 1u << 0,
        Gutter = 1u << 1,
        ThumbTracking = 1u << 2,
        LineNumbers = 1u << 3,
        LineNumbersOnGutter = 1u << 4,
        ScrollHint = 1u << 5,
        SyntaxColours = 1u << 6,
        SpecialSymbols = 1u << 7,
        DoubleClickSelectsLine = 1u << 8,
        SelectOnlyText = 1u << 9,
        BlockOverwriteCaret = 1u << 10,
        NoDragAndDrop = 1u << 11,
        WrapAtMargin = 1u << 12,
    };
    // How typing, tabs and blocks behave.
    enum Editing : quint32 {
        ForceCutCopy = 1u << 0,
        SmartTab = 1u << 1,
        FindTextAtCursor = 1u << 2,
        OverwriteBlocks = 1u << 3,
        BackspaceUnindents = 1u << 4,
        GroupUndo = 1u << 5,
        BeyondFileEnd = 1u << 6,
        AutoIndent = 1u << 7,
        PersistentBlocks = 1u << 8,
        LimitToLineEnd = 1u << 9,
        CursorOnTabs = 1u << 10,
        OptimalFill = 1u << 11,
        SelectFoundText = 1u << 12,
        CursorAlwaysOnTabs = 1u << 13,
        TabCharacter = 1u << 14,
    };

    bool specialSymbolsButton = false;
    int blockIndent = 1;
    int horizontalMaximum = 512;
    int gutterWidth = 32;
    int marginColumn = 80;
    int spacesInTab = 8;
    bool wordWrap = false;
    QString tabStops = QStringLiteral("9,17");
    quint32 display = RightMargin | Gutter | ThumbTracking | LineNumbers | LineNumbersOnGutter | ScrollHint;
    quint32 editing = ForceCutCopy | SmartTab | FindTextAtCursor | OverwriteBlocks;
    // Colours as stored: decimal 0x00BBGGRR. Empty keeps the editor's own colour.
    std::optional<quint32> marginColour;
    std::optional<quint32> gutterColour;

    bool has(Display option) const { return display & option; }
    bool has(Editing option) const { return editing & option; }
    void set(Display option, bool on) { display = on ? display | option : display & ~quint32(option); }
    void set(Editing option, bool on) { editing = on ? editing | option : editing & ~quint32(option); }

    // Without the key the defaults above; a value missing or unreadable keeps its default.
    static EditorSettings load(const SettingsStore &store);
    void save(SettingsStore &store) const;

    static QString displayText(quint32 display);
    static QString editingText(quint32 editing);
    // Empty unless the text is "[" ... "]"; unknown names are passed over.
    static std::optional<quint32> parseDisplay(const QString &text);
    static std::optional<quint32> parseEditing(const QString &text);

    bool operator==(const EditorSettings &) const = default;
};

// The number fields of the options dialog: what typing keeps and what leaving the field does.
namespace editorfields {

struct Range
{
    int minimum;
    int maximum;
    int fallback;
};
inline constexpr Range kMarginColumn{60, 1000, 80};
inline constexpr Range kGutterWidth{1, 100, 32};
inline constexpr Range kBlockIndent{1, 16, 2};
inline constexpr Range kSpacesInTab{1, 20, 1};

// The typed text with every character but the digits (and "," where allowed) dropped.
QString typed(const QString &text, bool commaAllowed = false);
// The value the field holds after the focus left it: the trimmed text as a number when it lies
// in the range, else the fallback (also for a text that is no number).
int afterLeaving(const QString &text, Range range);

} // namespace editorfields

} // namespace loftwing
