/*
 * Builds the editor options dialog over its own copy of the settings, m_settings. Each check box
 * comes from optionBox and each number field from numberField. Every change is written into the
 * copy at once and sent out through emitChange as changed(m_settings), so listeners follow each
 * edit live, before the dialog is accepted. Boxes are recorded in m_boxes, where box() finds them
 * by caption, and fields in m_fields, where field() finds them by name. The event filter puts the
 * status tip of whichever control the mouse enters into the hint area. done first moves focus
 * away, so the field being edited finishes before the dialog closes.
 */
#include "gui/editor/editoroptionsdialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace loftwing {

namespace {

// A colour is shown as its decimal number, or as "Standard" when none is set; the colour fields
// are read-only.
QString colourText(const std::optional<quint32> &colour)
{
    return colour ? QString::number(*colour) : QStringLiteral("Standard");
}

} // namespace

EditorOptionsDialog::EditorOptionsDialog(const EditorSettings &settings, QWidget *parent)
    : QDialog(parent), m_settings(settings)
{
    setWindowTitle(QStringLiteral("·· Eigenschaften Editor ··"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    layout->addLayout(top);
    using S = EditorSettings;
    // The box is ticked when the option's state differs from inverted, and toggling stores the box
    // state flipped the same way. For inverted ThumbTracking, a set option shows an unticked box,
    // and ticking the box stores false.
    const auto displayBox = [this](const QString &caption, S::Display option, bool inverted, const QString &hint) {
        return optionBox(caption, m_settings.has(option) != inverted, hint,
                         [this, option, inverted](bool on) { m_settings.set(option, on != inverted); });
    };
    // The same as displayBox, but for the Editing options.
    const auto editingBox = [this](const QString &caption, S::Editing option, bool inverted, const QString &hint) {
        return optionBox(caption, m_settings.has(option) != inverted, hint,
                         [this, option, inverted](bool on) { m_settings.set(option, on != inverted); });
    };

    // Right margin, gutter, tabs.
    auto *left = new QVBoxLayout;
    top->addLayout(left);
    auto *margin = new QGroupBox(QStringLiteral("Rechter Rand"), this);
    auto *marginForm = new QFormLayout(margin);
    marginForm->addRow(displayBox(QStringLiteral("Rechter Rand"), S::RightMargin, false,
                                  QStringLiteral("Eine Linie am rechten Rand anzeigen")));
    // The range is applied when the field is left; while typing, each non-empty value is stored as
    // toInt gives it.
    marginForm->addRow(QStringLiteral("Position"),
                       numberField(QStringLiteral("marginColumn"), false, QStringLiteral("Spalte des rechten Randes (60 bis 1000)"),
                                   [this](const QString &t) { m_settings.marginColumn = t.toInt(); },
                                   QString::number(m_settings.marginColumn), &editorfields::kMarginColumn));
    // With no range, leaving the field changes nothing, so the typed digits stay exactly as
    // stored.
    marginForm->addRow(QStringLiteral("Maximale rechte Position"),
                       numberField(QStringLiteral("horizontalMaximum"), false, QStringLiteral("So weit lässt sich nach rechts blättern"),
                                   [this](const QString &t) { m_settings.horizontalMaximum = t.toInt(); },
                                   QString::number(m_settings.horizontalMaximum), nullptr));
    // Shown only for reading; nothing in this dialog changes the colour.
    auto *marginColour = new QLineEdit(colourText(m_settings.marginColour), margin);
    marginColour->setReadOnly(true);
    marginForm->addRow(QStringLiteral("Farbe"), marginColour);
    left->addWidget(margin);

    auto *gutter = new QGroupBox(QStringLiteral("Linker Rand (Gutter)"), this);
    auto *gutterForm = new QFormLayout(gutter);
    gutterForm->addRow(displayBox(QStringLiteral("Gutter anzeigen"), S::Gutter, false,
                                  QStringLiteral("Den linken Rand neben dem Text anzeigen")));
    gutterForm->addRow(QStringLiteral("Breite"),
                       numberField(QStringLiteral("gutterWidth"), false, QStringLiteral("Breite des linken Randes in Pixeln (1 bis 100)"),
                                   [this](const QString &t) { m_settings.gutterWidth = t.toInt(); },
                                   QString::number(m_settings.gutterWidth), &editorfields::kGutterWidth));
    auto *gutterColour = new QLineEdit(colourText(m_settings.gutterColour), gutter);
    gutterColour->setReadOnly(true);
    gutterForm->addRow(QStringLiteral("Farbe"), gutterColour);
    left->addWidget(gutter);

    auto *tabs = new QGroupBox(this);
    auto *tabsForm = new QFormLayout(tabs);
    // Commas are allowed here, and the text is stored as typed, with no conversion and no range.
    tabsForm->addRow(QStringLiteral("Tabulator Positionen"),
                     numberField(QStringLiteral("tabStops"), true, QStringLiteral("Spalten der Tabulatoren, durch Komma getrennt"),
                                 [this](const QString &t) { m_settings.tabStops = t; }, m_settings.tabStops, nullptr));
    tabsForm->addRow(QStringLiteral("Einrückung"),
                     numberField(QStringLiteral("blockIndent"), false, QStringLiteral("Einrückung eines Blocks in Zeichen (1 bis 16)"),
                                 [this](const QString &t) { m_settings.blockIndent = t.toInt(); },
                                 QString::number(m_settings.blockIndent), &editorfields::kBlockIndent));
    tabsForm->addRow(QStringLiteral("Spaces in Tab"),
                     numberField(QStringLiteral("spacesInTab"), false, QStringLiteral("Leerzeichen je Tabulator (1 bis 20)"),
                                 [this](const QString &t) { m_settings.spacesInTab = t.toInt(); },
                                 QString::number(m_settings.spacesInTab), &editorfields::kSpacesInTab));
    left->addWidget(tabs);
    left->addStretch();

    // Display options.
    auto *display = new QGroupBox(QStringLiteral("Optionen"), this);
    auto *displayLayout = new QVBoxLayout(display);
    // The list order is the order the boxes appear in the group.
    for (QCheckBox *box : {
             displayBox(QStringLiteral("Syntaxhervorhebung benutzen"), S::SyntaxColours, false, QStringLiteral("Den Text nach Dokumenttyp einfärben")),
             displayBox(QStringLiteral("Sonderzeichen anzeigen"), S::SpecialSymbols, false, QStringLiteral("Leerzeichen, Tabulatoren und Zeilenenden sichtbar machen")),
             displayBox(QStringLiteral("Zeilennummern anzeigen"), S::LineNumbers, false, QStringLiteral("Vor jeder Zeile ihre Nummer anzeigen")),
             displayBox(QStringLiteral("Zeilennummer in Gutter anzeigen"), S::LineNumbersOnGutter, false, QStringLiteral("Die Zeilennummern im linken Rand anzeigen")),
             displayBox(QStringLiteral("Doppelklick markiert Zeile"), S::DoubleClickSelectsLine, false, QStringLiteral("Ein Doppelklick markiert die ganze Zeile")),
             displayBox(QStringLiteral("Nur Text markieren"), S::SelectOnlyText, false, QStringLiteral("Markierungen enden am Zeilenende")),
             displayBox(QStringLiteral("Thumb Tracking"), S::ThumbTracking, true, QStringLiteral("Der Text folgt dem Rollbalken erst beim Loslassen")),
             displayBox(QStringLiteral("Überschreibe-Cursor als Block"), S::BlockOverwriteCaret, false, QStringLiteral("Im Überschreibmodus einen Block-Cursor zeigen")),
             displayBox(QStringLiteral("Kein Drag und Drop"), S::NoDragAndDrop, false, QStringLiteral("Markierten Text nicht mit der Maus verschieben")),
         })
        displayLayout->addWidget(box);
    QCheckBox *wrap = optionBox(QStringLiteral("Zeilenumbruch"), m_settings.wordWrap, QStringLiteral("Lange Zeilen umbrechen"),
                                [this](bool on) { m_settings.wordWrap = on; });
    QCheckBox *wrapAtMargin = displayBox(QStringLiteral("Zeilenumbruch am rechten Rand"), S::WrapAtMargin, false,
                                         QStringLiteral("Lange Zeilen am rechten Rand umbrechen"));
    // The box follows the state of wrap, but turning wrap off leaves WrapAtMargin as it was in the
    // settings.
    wrapAtMargin->setEnabled(m_settings.wordWrap);
    connect(wrap, &QCheckBox::toggled, wrapAtMargin, &QWidget::setEnabled);
    displayLayout->addWidget(wrap);
    displayLayout->addWidget(wrapAtMargin);
    displayLayout->addStretch();
    top->addWidget(display);

    // Editing options.
    auto *editing = new QGroupBox(QStringLiteral("Text Optionen"), this);
    auto *editingLayout = new QVBoxLayout(editing);
    // LimitToLineEnd is inverted, because its caption offers the opposite of the option.
    for (QCheckBox *box : {
             editingBox(QStringLiteral("Rücktaste löscht Einzug"), S::BackspaceUnindents, false, QStringLiteral("Die Rücktaste nimmt eine Einrückung ganz zurück")),
             editingBox(QStringLiteral("Gruppe rückgängig"), S::GroupUndo, false, QStringLiteral("Gleichartige Änderungen gemeinsam rückgängig machen")),
             editingBox(QStringLiteral("Auswahl hinter Dateiende"), S::BeyondFileEnd, false, QStringLiteral("Den Cursor hinter das Dateiende setzen können")),
             editingBox(QStringLiteral("Automatischer  Zeileneinzug"), S::AutoIndent, false, QStringLiteral("Eine neue Zeile wie die vorige einrücken")),
             editingBox(QStringLiteral("Text am Cursor suchen"), S::FindTextAtCursor, false, QStringLiteral("Suchen beginnt mit dem Wort am Cursor")),
             editingBox(QStringLiteral("Persistente Blöcke"), S::PersistentBlocks, false, QStringLiteral("Markierungen bleiben beim Bewegen des Cursors")),
             editingBox(QStringLiteral("Blöcke überschreiben"), S::OverwriteBlocks, false, QStringLiteral("Tippen ersetzt die Markierung")),
             editingBox(QStringLiteral("Cursor hinter Zeilenende"), S::LimitToLineEnd, true, QStringLiteral("Den Cursor hinter das Zeilenende setzen können")),
             editingBox(QStringLiteral("Cursor durch Tabs"), S::CursorOnTabs, false, QStringLiteral("Der Cursor springt durch Tabulatoren")),
             editingBox(QStringLiteral("Füllen mit Tabs"), S::OptimalFill, false, QStringLiteral("Einrückungen mit Tabulatoren füllen")),
             editingBox(QStringLiteral("Gefundenen Text markieren"), S::SelectFoundText, false, QStringLiteral("Gefundenen Text markieren")),
             editingBox(QStringLiteral("Cursor durch Tabs"), S::CursorAlwaysOnTabs, false, QStringLiteral("Der Cursor steht immer auf Tabulatorpositionen")),
         })
        editingLayout->addWidget(box);
    // Both radios have the same group box as parent, so as auto-exclusive buttons ticking one
    // unticks the other; each toggle writes its own flag, so switching sends changed twice.
    auto *hardTabs = new QRadioButton(QStringLiteral("Harte Tabulatoren (#9)"), editing);
    auto *smartTabs = new QRadioButton(QStringLiteral("Automatische Tabulatoren"), editing);
    // The initial state is set before the connections below exist, so it sends no change.
    hardTabs->setChecked(m_settings.has(S::TabCharacter));
    smartTabs->setChecked(m_settings.has(S::SmartTab));
    hardTabs->setStatusTip(QStringLiteral("Die Tabulatortaste schreibt ein Tabulatorzeichen"));
    smartTabs->setStatusTip(QStringLiteral("Die Tabulatortaste rückt bis unter das nächste Wort der Zeile darüber ein"));
    for (QRadioButton *radio : {hardTabs, smartTabs}) {
        // Filtered like the boxes and fields, so their tips appear in the hint area; box() does
        // not find them.
        radio->installEventFilter(this);
        editingLayout->addWidget(radio);
    }
    connect(hardTabs, &QRadioButton::toggled, this, [this](bool on) {
        m_settings.set(S::TabCharacter, on);
        emitChange();
    });
    connect(smartTabs, &QRadioButton::toggled, this, [this](bool on) {
        m_settings.set(S::SmartTab, on);
        emitChange();
    });
    editingLayout->addStretch();
    top->addWidget(editing);

    m_hint = new QPlainTextEdit(this);
    m_hint->setReadOnly(true);
    m_hint->setMaximumHeight(48);
    layout->addWidget(m_hint);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *accept = new QPushButton(QStringLiteral("Übernehmen"), this);
    auto *cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    buttons->addWidget(accept);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Both buttons only close the dialog. Neither one undoes m_settings, and every change has
    // already been emitted.
    connect(accept, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QLineEdit *EditorOptionsDialog::numberField(const QString &name, bool commaAllowed, const QString &hint,
                                            std::function<void(const QString &)> store, const QString &initial,
                                            const editorfields::Range *range)
{
    auto *field = new QLineEdit(initial, this);
    field->setStatusTip(hint);
    field->installEventFilter(this);
    // field() finds the widget later under this name.
    m_fields.insert(name, field);
    // Typing keeps only digits (and commas where allowed); leaving the field applies its range.
    connect(field, &QLineEdit::textEdited, this, [this, field, commaAllowed, store](const QString &text) {
        // When characters are dropped, the cursor moves back by their number. If typed drops a
        // letter in "12a3" with the cursor at 3, the text becomes "123" and the cursor goes to 2,
        // where the letter was.
        const QString kept = editorfields::typed(text, commaAllowed);
        if (kept != text) {
            const int cursor = field->cursorPosition() - int(text.size() - kept.size());
            field->setText(kept);
            // Stops the cursor from going below 0.
            field->setCursorPosition(qMax(0, cursor));
        }
        // An emptied field stores nothing, so the last value stays until leaving the field applies
        // the range.
        if (!kept.isEmpty()) {
            store(kept);
            emitChange();
        }
    });
    connect(field, &QLineEdit::editingFinished, this, [this, field, range, store] {
        if (!range)
            return;
        // The value afterLeaving gives is written back only if the trimmed text differs from it,
        // but it is stored and emitted each time the field is left.
        const int value = editorfields::afterLeaving(field->text(), *range);
        if (field->text().trimmed() != QString::number(value))
            field->setText(QString::number(value));
        store(QString::number(value));
        emitChange();
    });
    return field;
}

QCheckBox *EditorOptionsDialog::optionBox(const QString &caption, bool checked, const QString &hint,
                                          std::function<void(bool)> store)
{
    auto *box = new QCheckBox(caption, this);
    // Set before the connection below, so the initial state sends no change.
    box->setChecked(checked);
    box->setStatusTip(hint);
    box->installEventFilter(this);
    m_boxes.append(box);
    connect(box, &QCheckBox::toggled, this, [this, store](bool on) {
        store(on);
        emitChange();
    });
    return box;
}

QLineEdit *EditorOptionsDialog::field(const QString &name) const
{
    return m_fields.value(name);
}

QCheckBox *EditorOptionsDialog::box(const QString &caption) const
{
    // Captions are compared exactly; when two boxes share a caption, the one created first is
    // returned.
    for (QCheckBox *box : m_boxes) {
        if (box->text() == caption)
            return box;
    }
    return nullptr;
}

void EditorOptionsDialog::emitChange()
{
    // Each change sends the whole settings copy.
    emit changed(m_settings);
}

bool EditorOptionsDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Enter means the mouse has entered the widget; the hint stays until another filtered widget
    // is entered.
    if (event->type() == QEvent::Enter) {
        if (auto *widget = qobject_cast<QWidget *>(watched))
            m_hint->setPlainText(widget->statusTip());
    }
    return QDialog::eventFilter(watched, event);
}

void EditorOptionsDialog::done(int result)
{
    // The field being edited hands its value over before the dialog closes.
    m_hint->setFocus();
    QDialog::done(result);
}

} // namespace loftwing
