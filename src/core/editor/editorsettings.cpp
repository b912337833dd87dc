#include "core/editor/editorsettings.h"

#include "core/base/formsettings.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"

#include <QStringList>

#include <utility>

namespace loftwing {

namespace {

const QString kForm = QStringLiteral("Editor");

using NameTable = std::initializer_list<std::pair<quint32, const char *>>;

const NameTable &displayNames()
{
    static const NameTable names = {
        {EditorSettings::RightMargin, "RightMargin"},
        {EditorSettings::Gutter, "Gutter"},
        {EditorSettings::ThumbTracking, "ThumbTracking"},
        {EditorSettings::LineNumbers, "LineNumbers"},
        {EditorSettings::LineNumbersOnGutter, "LineNumbersOnGutter"},
        {EditorSettings::ScrollHint, "ScrollHint"},
        {EditorSettings::SyntaxColours, "SyntaxColours"},
        {EditorSettings::SpecialSymbols, "SpecialSymbols"},
        {EditorSettings::DoubleClickSelectsLine, "DoubleClickSelectsLine"},
        {EditorSettings::SelectOnlyText, "SelectOnlyText"},
        {EditorSettings::BlockOverwriteCaret, "BlockOverwriteCaret"},
        {EditorSettings::NoDragAndDrop, "NoDragAndDrop"},
        {EditorSettings::WrapAtMargin, "WrapAtMargin"},
    };
    return names;
}

const NameTable &editingNames()
{
    static const NameTable names = {
        {EditorSettings::ForceCutCopy, "ForceCutCopy"},
        {EditorSettings::SmartTab, "SmartTab"},
        {EditorSettings::FindTextAtCursor, "FindTextAtCursor"},
        {EditorSettings::OverwriteBlocks, "OverwriteBlocks"},
        {EditorSettings::BackspaceUnindents, "BackspaceUnindents"},
        {EditorSettings::GroupUndo, "GroupUndo"},
        {EditorSettings::BeyondFileEnd, "BeyondFileEnd"},
        {EditorSettings::AutoIndent, "AutoIndent"},
        {EditorSettings::PersistentBlocks, "PersistentBlocks"},
        {EditorSettings::LimitToLineEnd, "LimitToLineEnd"},
        {EditorSettings::CursorOnTabs, "CursorOnTabs"},
        {EditorSettings::OptimalFill, "OptimalFill"},
        {EditorSettings::SelectFoundText, "SelectFoundText"},
        {EditorSettings::CursorAlwaysOnTabs, "CursorAlwaysOnTabs"},
        {EditorSettings::TabCharacter, "TabCharacter"},
    };
    return names;
}

QString setText(quint32 bits, const NameTable &names)
{
    QStringList present;
    for (const auto &[bit, name] : names) {
        if (bits & bit)
            present.append(QLatin1String(name));
    }
    return u'[' + present.join(u',') + u']';
}

std::optional<quint32> parseSet(const QString &text, const NameTable &names)
{
    if (!text.startsWith(u'[') || !text.endsWith(u']') || text.size() < 2)
        return std::nullopt;
    quint32 bits = 0;
    for (const QString &part : text.mid(1, text.size() - 2).split(u',', Qt::SkipEmptyParts)) {
        for (const auto &[bit, name] : names) {
            if (part.trimmed() == QLatin1String(name))
                bits |= bit;
        }
    }
    return bits;
}

int readNumber(const FormSettings &form, const QString &name, int fallback)
{
    bool ok = false;
    const int value = form.readString(name).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

std::optional<quint32> readColour(const FormSettings &form, const QString &name)
{
    bool ok = false;
    const qint64 value = form.readString(name).trimmed().toLongLong(&ok);
    if (!ok || value < 0 || value > 0xFFFFFFFFLL)
        return std::nullopt;
    return quint32(value);
}

} // namespace

QString EditorSettings::displayText(quint32 display)
{
    return setText(display, displayNames());
}

QString EditorSettings::editingText(quint32 editing)
{
    return setText(editing, editingNames());
}

std::optional<quint32> EditorSettings::parseDisplay(const QString &text)
{
    return parseSet(text, displayNames());
}

std::optional<quint32> EditorSettings::parseEditing(const QString &text)
{
    return parseSet(text, editingNames());
}

EditorSettings EditorSettings::load(const SettingsStore &store)
{
    EditorSettings settings;
    if (!store.keyExists(settingskeys::form(kForm)))
        return settings;
    const FormSettings form(const_cast<SettingsStore &>(store), kForm);
    settings.specialSymbolsButton = form.readBool(QStringLiteral("ToolButton10_Down"), false);
    settings.blockIndent = readNumber(form, QStringLiteral("Memo1_BlockIndent"), 1);
    settings.horizontalMaximum = readNumber(form, QStringLiteral("Memo1_HorzMaxPos"), 512);
    settings.gutterWidth = readNumber(form, QStringLiteral("Memo1_GutterWidth"), 32);
    settings.marginColumn = readNumber(form, QStringLiteral("Memo1_MarginPos"), 80);
    settings.spacesInTab = readNumber(form, QStringLiteral("Memo1_SpacesInTab"), 8);
    settings.wordWrap = form.readBool(QStringLiteral("Memo1_WordWrap"), false);
    settings.tabStops = store.readString(form.key(), QStringLiteral("Memo1_TabStops"));
    if (const auto display = parseDisplay(form.readString(QStringLiteral("Memo1_Options"))))
        settings.display = *display;
    if (const auto editing = parseEditing(form.readString(QStringLiteral("Memo1_StringsOptions"))))
        settings.editing = *editing;
    if (const auto colour = readColour(form, QStringLiteral("Memo1_MarginPen.Color")))
        settings.marginColour = colour;
    if (const auto colour = readColour(form, QStringLiteral("Memo1_GutterBrush.Color")))
        settings.gutterColour = colour;
    return settings;
}

void EditorSettings::save(SettingsStore &store) const
{
    SettingsStore::Batch batch(store);
    FormSettings form(store, kForm);
    form.writeBool(QStringLiteral("ToolButton10_Down"), specialSymbolsButton);
    form.writeString(QStringLiteral("Memo1_BlockIndent"), QString::number(blockIndent));
    form.writeString(QStringLiteral("Memo1_HorzMaxPos"), QString::number(horizontalMaximum));
    form.writeString(QStringLiteral("Memo1_GutterWidth"), QString::number(gutterWidth));
    form.writeString(QStringLiteral("Memo1_MarginPos"), QString::number(marginColumn));
    form.writeString(QStringLiteral("Memo1_SpacesInTab"), QString::number(spacesInTab));
    form.writeBool(QStringLiteral("Memo1_WordWrap"), wordWrap);
    form.writeString(QStringLiteral("Memo1_TabStops"), tabStops);
    form.writeString(QStringLiteral("Memo1_Options"), displayText(display));
    form.writeString(QStringLiteral("Memo1_StringsOptions"), editingText(editing));
    form.writeString(QStringLiteral("Memo1_MarginPen.Color"), marginColour ? QString::number(*marginColour) : QString());
    form.writeString(QStringLiteral("Memo1_GutterBrush.Color"), gutterColour ? QString::number(*gutterColour) : QString());
}

namespace editorfields {

QString typed(const QString &text, bool commaAllowed)
{
    QString kept;
    for (const QChar c : text) {
        if ((c >= u'0' && c <= u'9') || (commaAllowed && c == u','))
            kept.append(c);
    }
    return kept;
}

int afterLeaving(const QString &text, Range range)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value >= range.minimum && value <= range.maximum ? value : range.fallback;
}

} // namespace editorfields

} // namespace loftwing
