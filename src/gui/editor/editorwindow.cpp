/*
 * Runs a text editor window around a QScintilla text area: it loads a file or given text, picks a
 * highlighter from the scheme files by extension or from the document-type list, and saves,
 * exports, prints or hands the text to an upload callback. The constructor builds the actions
 * first, then the menus and layout, then the status bar, because each step uses what the one
 * before created. The editing options live in m_settings, and applySettings pushes them into the
 * text area; every control that changes one calls it again, and so does the options dialog while
 * it is open. showText resets the document through prepareDocument and chooseDocumentType, which
 * own the one lexer the text area points at. done stores the settings and the window placement as
 * the window closes.
 */
#include "gui/editor/editorwindow.h"

#include "core/base/messages.h"
#include "core/base/programfolders.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/base/windowplacement.h"
#include "core/editor/styledexport.h"
#include "gui/editor/editoroptionsdialog.h"
#include "gui/editor/findreplacedialog.h"
#include "gui/editor/keywordlexer.h"
#include "gui/widgets/helpfile.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexercss.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qscilexerperl.h>
#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QProgressDialog>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace loftwing {

namespace {

// Settings key under which the window's size, position and maximized state are read at start and
// written on close.
const QString kPlacementKey = settingskeys::Base + QStringLiteral("\\Editor");

// Prints page by page and shows each page in a progress window; "Abbrechen" stops the print.
class ProgressPrinter : public QsciPrinter
{
public:
    // High resolution so the printed page is laid out at the printer's own resolution rather than
    // the screen's.
    ProgressPrinter() : QsciPrinter(QPrinter::HighResolution) {}

    // Returns true only when the editor's printRange succeeded and the user did not press
    // Abbrechen; the progress window lives on this stack frame, so m_progress is cleared before it
    // goes away.
    bool print(QsciScintilla *text, QWidget *window)
    {
        // A range of 0 to 0 makes the dialog a busy indicator, since the page count is not known
        // in advance.
        QProgressDialog progress(QStringLiteral("Druck wird vorbereitet ..."), QStringLiteral("Abbrechen"), 0, 0, window);
        progress.setWindowTitle(QStringLiteral("Datei drucken"));
        progress.setWindowModality(Qt::WindowModal);
        // A minimum duration of 0 shows the window at once instead of after the usual delay.
        progress.setMinimumDuration(0);
        progress.show();
        m_progress = &progress;
        setWrapMode(QsciScintilla::WrapWord);
        const bool printed = printRange(text);
        m_progress = nullptr;
        return printed && !m_cancelled;
    }

    // Called for each page as it is laid out; only calls that actually draw, made during print(),
    // update the window, which also lets the event loop notice a click on Abbrechen.
    void formatPage(QPainter &, bool drawing, QRect &, int pageNumber) override
    {
        if (!drawing || !m_progress)
            return;
        m_progress->setLabelText(QStringLiteral("Seite %1 wird gedruckt ...").arg(pageNumber));
        m_progress->setValue(pageNumber);
        // m_cancelled makes abort() run once, even if later pages still come through before
        // printing stops.
        if (m_progress->wasCanceled() && !m_cancelled) {
            m_cancelled = true;
            abort();
        }
    }

private:
    QProgressDialog *m_progress = nullptr;
    bool m_cancelled = false;
};

// The stored colour holds red in the low byte, green in the next and blue in the third; for
// example 0x0000FF gives pure red and 0xFF0000 pure blue.
QColor fromStoredColour(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// Chooses between two monospaced families; the style hint and fixed pitch let the system pick
// another monospaced font when the named one is missing.
QFont editorFont(bool fixed)
{
    QFont font(fixed ? QStringLiteral("fixedsys") : QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // 13 pixels at the usual 96 dots per inch; the editor component sizes its styles in points.
    font.setPointSize(10);
    return font;
}

} // namespace

EditorWindow::EditorWindow(SettingsStore &settings, Messages &messages, QWidget *parent)
    : QDialog(parent), m_store(settings), m_messages(messages)
{
    // The title panel in the status bar shows the document name; the window title stays fixed.
    setWindowTitle(QStringLiteral("   Loftwing Editor"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(true);

    m_text = new QsciScintilla(this);
    m_text->setUtf8(true);
    m_text->setFont(editorFont(false));
    m_text->setMarginLineNumbers(0, true);
    // Sizes the line-number margin to the width of seven digits.
    m_text->setMarginWidth(0, QStringLiteral("0000000"));
    m_text->setCaretLineVisible(false);
    // Lets the horizontal scroll range grow when a line longer than the set scroll width is shown.
    m_text->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1);
    m_text->setContextMenuPolicy(Qt::CustomContextMenu);

    // Order matters: buildMenus looks actions up by name, and buildStatusBar adds to the layout
    // that buildMenus creates.
    buildActions();
    buildMenus();
    buildStatusBar();

    m_find = new FindReplaceDialog(this);
    // The find dialog only asks; searching and replacing run here, on the text area.
    connect(m_find, &FindReplaceDialog::findNextRequested, this, [this] { findNext(); });
    connect(m_find, &FindReplaceDialog::replaceRequested, this, [this] { replaceNext(); });
    connect(m_find, &FindReplaceDialog::replaceAllRequested, this, [this] { replaceAll(); });

    // The document-type list: every scheme file, by its own name.
    m_schemes = syntaxschemes::list(schemeFolder());
    // m_documentTypes was created in buildMenus; each item keeps the scheme's file base name as
    // data, which chooseDocumentType uses to find the .sch file.
    for (const syntaxschemes::Scheme &scheme : std::as_const(m_schemes))
        m_documentTypes->addItem(scheme.name, scheme.baseName);
    // No type is selected until a document is shown and prepareDocument picks one.
    m_documentTypes->setCurrentIndex(-1);
    connect(m_documentTypes, &QComboBox::activated, this, &EditorWindow::chooseDocumentType);

    readPlacement();
    m_settings = EditorSettings::load(m_store);
    applySettings(m_settings);
}

// m_lexer is freed with the members before the base class deletes the text area, so the text area
// is detached from it first and never holds a freed lexer.
EditorWindow::~EditorWindow()
{
    m_text->setLexer(nullptr);
}

// A syntax folder next to the program wins over the installed data folder.
QString EditorWindow::schemeFolder() const
{
    const QString own = ProgramFolders::programFolder(QStringLiteral("syntax"));
    if (QFileInfo(own).isDir())
        return own;
    return ProgramFolders::installedDataFolder(QStringLiteral("syntax"));
}

void EditorWindow::buildActions()
{
    // Every action is added to the window itself so its shortcut works anywhere in the window, and
    // is stored by name for action(), the menus and the toolbar.
    const auto add = [this](const char *name, const QString &caption, const QKeySequence &keys, auto handler) {
        auto *action = new QAction(caption, this);
        if (!keys.isEmpty()) {
            action->setShortcut(keys);
            action->setShortcutContext(Qt::WindowShortcut);
        }
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
        m_actions.insert(QLatin1String(name), action);
        return action;
    };
    add("save", QStringLiteral("Speichern"), {}, [this] { save(); });
    add("saveAs", QStringLiteral("Speichern als..."), {}, [this] { saveAs(); });
    add("saveUnix", QStringLiteral("Speichern im UNIX-Format"), {}, [this] { saveUnix(); });
    add("exportHtml", QStringLiteral("Im HTML format exportieren"), {}, [this] { exportWithDialog(true); });
    add("exportRtf", QStringLiteral("Im RTFormat exportieren "), {}, [this] { exportWithDialog(false); });
    add("send", QStringLiteral("Datei zum Server senden"), {}, [this] { sendToServer(); });
    add("sendAuto", QStringLiteral("Senden (Transfermode AUTO]"), {}, [this] { sendWithMode(TransferMode::Auto); });
    add("sendBinary", QStringLiteral("Senden [Transfermode BINARY]"), {}, [this] { sendWithMode(TransferMode::Binary); });
    add("sendAscii", QStringLiteral("Senden [Transfermode ASCII]"), {}, [this] { sendWithMode(TransferMode::Ascii); });
    add("print", QStringLiteral("Datei drucken"), {}, [this] { print(); });
    add("quit", QStringLiteral("Editor beenden"), {}, [this] { done(QDialog::Accepted); });
    add("undo", QStringLiteral("Rückgängig"), QKeySequence::Undo, [this] { m_text->undo(); });
    add("redo", QStringLiteral("Wiederherstellen"), QKeySequence::Redo, [this] { m_text->redo(); });
    add("cut", QStringLiteral("&Ausschneiden"), {}, [this] { m_text->cut(); });
    add("copy", QStringLiteral("&Kopieren"), {}, [this] { m_text->copy(); });
    add("paste", QStringLiteral("&Einfügen"), {}, [this] { m_text->paste(); });
    add("selectAll", QStringLiteral("Alles markieren"), {}, [this] { m_text->selectAll(); });
    add("find", QStringLiteral("Suchen"), QKeySequence(QStringLiteral("Ctrl+F")), [this] { showFind(false); });
    add("findNext", QStringLiteral("Weiter suchen"), QKeySequence(QStringLiteral("Alt+W")), [this] { findNext(); });
    add("replace", QStringLiteral("Ersetzen"), {}, [this] { showFind(true); });
    add("replaceNext", QStringLiteral("Ersetzen nächste"), {}, [this] { replaceNext(); });
    add("options", QStringLiteral("Editor ..."), {}, [this] { openOptions(); });
    add("help", QStringLiteral("Hilfe"), QKeySequence(Qt::Key_F1), [this] { openHelpTopic(m_messages, QLatin1String(helptopic::kEditor)); });
    // The only handler that takes the checked state, so the toolbar button and the menu stay in
    // step with the setting.
    QAction *symbols = add("specialSymbols", QStringLiteral("Sonderzeichen"), {}, [this](bool on) { toggleSpecialSymbols(on); });
    symbols->setCheckable(true);
    symbols->setToolTip(QStringLiteral("Sonderzeichen anzeigen"));
    // Sending stays disabled until setServerUpload gives an upload callback.
    for (const char *name : {"send", "sendAuto", "sendBinary", "sendAscii"})
        m_actions.value(QLatin1String(name))->setEnabled(false);
    assignSaveKey();
    // Esc closes the editor (asking first when the text was changed). The text area would take
    // the key for itself (cancelling a selection), so it gives it up to the window.
    if (QsciCommand *cancel = m_text->standardCommands()->boundTo(Qt::Key_Escape))
        cancel->setKey(0);
    // Reject goes through done(), so Esc asks about unsaved changes the same way as "Editor
    // beenden".
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QDialog::reject);
}

// Exactly one of the two actions holds Ctrl+S at a time; if both held it the shortcut would be
// ambiguous in Qt and fire neither. Called again whenever the upload callback changes.
void EditorWindow::assignSaveKey()
{
    // Ctrl+S sends a server file and saves a local one.
    const QKeySequence key(QStringLiteral("Ctrl+S"));
    m_actions.value(QStringLiteral("sendAuto"))->setShortcut(m_upload ? key : QKeySequence());
    m_actions.value(QStringLiteral("save"))->setShortcut(m_upload ? QKeySequence() : key);
}

void EditorWindow::buildMenus()
{
    // The layout owns the menu bar, toolbar, text area and, added later in buildStatusBar, the
    // status bar.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QMenuBar(this);
    layout->setMenuBar(bar);
    // A null name in the list stands for a separator.
    const auto fill = [this](QMenu *menu, std::initializer_list<const char *> names) {
        for (const char *name : names) {
            if (name)
                menu->addAction(action(QLatin1String(name)));
            else
                menu->addSeparator();
        }
    };
    fill(bar->addMenu(QStringLiteral("&Datei")),
         {"save", "saveAs", "saveUnix", nullptr, "exportHtml", "exportRtf", nullptr, "send", "sendAuto", "sendBinary",
          "sendAscii", nullptr, "print", nullptr, "quit"});
    fill(bar->addMenu(QStringLiteral("&Bearbeiten")),
         {"undo", "redo", nullptr, "cut", "copy", "paste", nullptr, "selectAll", nullptr, "find", "findNext", "replace",
          "replaceNext"});
    fill(bar->addMenu(QStringLiteral("&Einstellungen")), {"options"});
    fill(bar->addMenu(QStringLiteral("&Hilfe")), {"help"});

    auto *tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_documentTypes = new QComboBox(tools);
    m_documentTypes->setMinimumContentsLength(20);
    m_documentTypes->setToolTip(QStringLiteral("Dokumenttyp"));
    tools->addWidget(m_documentTypes);
    m_syntax = new QCheckBox(QStringLiteral("Syntax"), tools);
    tools->addWidget(m_syntax);
    connect(m_syntax, &QCheckBox::clicked, this, &EditorWindow::setSyntaxColours);
    tools->addSeparator();
    for (const char *name : {"save", "saveUnix", "sendAuto", "print", "find", "specialSymbols"})
        tools->addAction(action(QLatin1String(name)));
    layout->addWidget(tools);
    // Stretch factor 1 gives all spare height to the text area.
    layout->addWidget(m_text, 1);

    // The context menu is built anew on each request and lives only while exec() runs.
    connect(m_text, &QWidget::customContextMenuRequested, this, [this, fill](const QPoint &at) {
        QMenu menu(this);
        fill(&menu, {"undo", "redo", nullptr, "cut", "copy", "paste", nullptr, "selectAll"});
        menu.exec(m_text->mapToGlobal(at));
    });
}

void EditorWindow::buildStatusBar()
{
    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    // Panels 0 to 2 keep a minimum width; the last one, the title, stretches to fill the rest of
    // the bar.
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(status);
        if (i < 3)
            m_panels[i]->setMinimumWidth(90);
        status->addWidget(m_panels[i], i == 3 ? 1 : 0);
    }
    layout()->addWidget(status);
    connect(m_text, &QsciScintilla::cursorPositionChanged, this, &EditorWindow::updateStatus);
    connect(m_text, &QsciScintilla::modificationChanged, this, &EditorWindow::updateStatus);
    // Also updated on every UI update, which covers the overwrite toggle that the other two
    // signals do not report.
    connect(m_text, &QsciScintillaBase::SCN_UPDATEUI, this, &EditorWindow::updateStatus);
    // Selects from the start of the clicked line to the start of the next, so the line ending is
    // included.
    connect(m_text, &QsciScintillaBase::SCN_DOUBLECLICK, this, [this](int, int line, int) {
        if (m_settings.has(EditorSettings::DoubleClickSelectsLine))
            m_text->setSelection(line, 0, line + 1, 0);
    });
}

void EditorWindow::updateStatus()
{
    int line = 0;
    int column = 0;
    m_text->getCursorPosition(&line, &column);
    m_panels[0]->setText(QStringLiteral("%1: %2").arg(line + 1).arg(column + 1));
    m_panels[1]->setText(m_text->isReadOnly() ? QStringLiteral("Schreibgeschützt")
                         : m_text->isModified() ? QStringLiteral("Geändert")
                                                : QString());
    m_panels[2]->setText(m_text->overwriteMode() ? QStringLiteral("Überschreiben") : QStringLiteral("Einfügen"));
    m_panels[3]->setText(m_title);
}

QString EditorWindow::statusText(int panel) const
{
    // Any panel number outside 0 to 3 gives an empty string.
    return panel >= 0 && panel < 4 ? m_panels[panel]->text() : QString();
}

QAction *EditorWindow::action(const QString &name) const
{
    return m_actions.value(name);
}

void EditorWindow::readPlacement()
{
    // Size used on first start and when the stored bounds are empty.
    const QSize designed(900, 650);
    if (!m_store.keyExists(kPlacementKey)) {
        resize(designed);
        return;
    }
    const WindowPlacement placement = WindowPlacement::read(m_store, kPlacementKey, designed);
    if (!placement.bounds.isEmpty()) {
        QRect bounds = placement.bounds;
        // A window that would stand off every screen comes back onto the primary one.
        if (!QGuiApplication::screenAt(bounds.center()) && QGuiApplication::primaryScreen())
            bounds.moveTopLeft(QGuiApplication::primaryScreen()->availableGeometry().topLeft());
        setGeometry(bounds);
    } else {
        resize(designed);
    }
    if (placement.state == WindowPlacement::Maximized)
        setWindowState(Qt::WindowMaximized);
}

void EditorWindow::writePlacement()
{
    const WindowPlacement::State state = isMaximized() ? WindowPlacement::Maximized
                                         : isMinimized() ? WindowPlacement::Minimized
                                                         : WindowPlacement::Normal;
    // normalGeometry keeps the size from before maximizing, so a maximized window opens again with
    // its last normal size behind it.
    WindowPlacement::write(m_store, kPlacementKey, state, normalGeometry().isValid() ? normalGeometry() : geometry());
}

// Returns false when the user declines a large or binary file or the read fails; in those cases
// the shown text and file data stay as they were.
bool EditorWindow::loadFile(const QString &title, const QString &filePath)
{
    const qint64 size = textfile::sizeOf(filePath);
    // The size question comes before reading, so a declined file is never read; the size is shown
    // in whole megabytes, so 25.6 MB shows as 25.
    if (size > textfile::kLargeFileBytes
        && m_messages.showBox(QStringLiteral("Die Datei\n%1\nist %2 MB groß. Das Laden kann einige Zeit dauern.\n\n"
                                             "Soll sie trotzdem im Editor geöffnet werden ?")
                                  .arg(filePath)
                                  .arg(size / (1024 * 1024)),
                              MessageKind::Confirmation, MessageButton::Yes | MessageButton::No)
               != MessageResult::Yes)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    textfile::ReadResult read = textfile::read(filePath);
    QApplication::restoreOverrideCursor();
    if (!read.ok) {
        m_messages.showBox(read.error, MessageKind::Error, MessageButton::Ok);
        return false;
    }
    // Binary content is only known after reading, so this second question comes after the read.
    if (read.looksBinary
        && m_messages.showBox(QStringLiteral("Die Datei\n%1\nenthält Binärdaten und ist wohl keine Textdatei.\n"
                                             "Beim Speichern aus dem Editor würde sie verändert.\n\n"
                                             "Soll sie trotzdem im Editor geöffnet werden ?")
                                  .arg(filePath),
                              MessageKind::Confirmation, MessageButton::Yes | MessageButton::No)
               != MessageResult::Yes)
        return false;
    m_title = title;
    m_filePath = filePath;
    // "notes.txt" gives ".txt" and a name without suffix gives an empty extension; prepareDocument
    // turns it to upper case.
    m_extension = QFileInfo(filePath).suffix().isEmpty() ? QString() : u'.' + QFileInfo(filePath).suffix();
    m_encoding = read.encoding;
    m_text->setReadOnly(false);
    showText(read.text);
    return true;
}

// Shows text that has no file behind it; m_filePath stays empty, so save() goes to saveAs and
// saveUnix does nothing.
void EditorWindow::setText(const QString &title, const QString &text, const QString &extension, bool readOnly)
{
    m_title = title;
    m_filePath.clear();
    m_extension = extension;
    m_encoding = textfile::Encoding::Utf8;
    // Read-only is lifted while the text is put in and set as asked only afterwards.
    m_text->setReadOnly(false);
    showText(text);
    m_text->setReadOnly(readOnly);
    updateStatus();
}

void EditorWindow::setServerUpload(Upload upload, ModeChoice modeChoice)
{
    m_upload = std::move(upload);
    m_modeChoice = std::move(modeChoice);
    for (const char *name : {"send", "sendAuto", "sendBinary", "sendAscii"})
        m_actions.value(QLatin1String(name))->setEnabled(bool(m_upload));
    assignSaveKey();
}

// Used for every new document: the load cannot be undone and the text starts unmodified.
void EditorWindow::showText(const QString &text)
{
    // The highlighter is chosen while the text area is empty: attached to a full one it would
    // colour the whole text at once, where it otherwise colours only what is shown.
    m_text->clear();
    prepareDocument();
    m_text->setText(text);
    m_text->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    m_text->setModified(false);
    m_text->setFocus();
    updateStatus();
}

void EditorWindow::prepareDocument()
{
    // A fresh text: no word wrap; the scheme follows the extension.
    m_text->setWrapMode(QsciScintilla::WrapNone);
    // Upper case is the form in which the extension is looked up for the font and the scheme.
    m_extension = m_extension.toUpper();
    m_fixedFont = syntaxschemes::usesFixedFont(m_extension);
    m_text->setFont(editorFont(m_fixedFont));
    const QString scheme = syntaxschemes::schemeNameFor(m_extension);
    int index = -1;
    // An extension with no scheme, or a scheme not in the list, leaves index -1, which clears the
    // document type.
    if (!scheme.isEmpty())
        index = m_documentTypes->findText(scheme, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    m_documentTypes->setCurrentIndex(index);
    chooseDocumentType(index);
}

// Returns null for a highlighter name it does not know, and the text then shows without colours.
std::unique_ptr<QsciLexer> EditorWindow::makeLexer(const syntaxschemes::Scheme &scheme)
{
    const QString &kind = scheme.highlighter;
    std::unique_ptr<QsciLexer> lexer;
    // PHP files use the HTML lexer.
    if (kind == QLatin1String("html") || kind == QLatin1String("php"))
        lexer = std::make_unique<QsciLexerHTML>();
    else if (kind == QLatin1String("javascript"))
        lexer = std::make_unique<QsciLexerJavaScript>();
    else if (kind == QLatin1String("css"))
        lexer = std::make_unique<QsciLexerCSS>();
    else if (kind == QLatin1String("perl"))
        lexer = std::make_unique<QsciLexerPerl>();
    else if (kind == QLatin1String("pascal"))
        lexer = std::make_unique<QsciLexerPascal>();
    else if (kind == QLatin1String("basic"))
        lexer = std::make_unique<KeywordLexer>(KeywordLexer::Kind::Basic, scheme.keywords);
    else if (kind == QLatin1String("log"))
        lexer = std::make_unique<KeywordLexer>(KeywordLexer::Kind::Log, scheme.keywords);
    if (!lexer)
        return lexer;
    // Every style in the editor's font; reserved words blue, in the log red.
    const QFont base = editorFont(m_fixedFont);
    const QColor reserved = kind == QLatin1String("log") ? QColor(Qt::red) : QColor(Qt::blue);
    lexer->setDefaultFont(base);
    // Styles without a description are not used by the lexer and are skipped; the rest take the
    // editor font but keep their own bold, italic and underline.
    for (int style = 0; style < 128; ++style) {
        const QString description = lexer->description(style);
        if (description.isEmpty())
            continue;
        QFont font = base;
        font.setBold(lexer->font(style).bold());
        font.setItalic(lexer->font(style).italic());
        font.setUnderline(lexer->font(style).underline());
        lexer->setFont(font, style);
        // Keyword-like styles, by their description, get the reserved-word colour; all other
        // colours stay as the lexer sets them.
        if (description == QLatin1String("Keyword") || description == QLatin1String("Reserved words")
            || description == QLatin1String("Tag"))
            lexer->setColor(reserved, style);
    }
    return lexer;
}

// Index -1 or one past the list only removes the highlighter; a valid index reads its scheme file,
// builds a new lexer and turns syntax colours on.
void EditorWindow::chooseDocumentType(int index)
{
    // The text area lets go of the old lexer before it is freed.
    m_text->setLexer(nullptr);
    m_lexer.reset();
    if (index >= 0 && index < m_schemes.size()) {
        const QString path = QDir(schemeFolder()).filePath(m_documentTypes->itemData(index).toString() + QStringLiteral(".sch"));
        const syntaxschemes::Scheme scheme = syntaxschemes::read(path);
        m_lexer = makeLexer(scheme);
        m_settings.set(EditorSettings::SyntaxColours, true);
        m_syntax->setChecked(true);
    }
    // m_lexer can only be non-null here if it was just built, and syntax colours are then on, so
    // the lexer is attached.
    if (m_lexer && m_settings.has(EditorSettings::SyntaxColours))
        m_text->setLexer(m_lexer.get());
    // The editor font and all settings are put back, since attaching or removing a lexer changes
    // the text area's styles.
    m_text->setFont(editorFont(m_fixedFont));
    applySettings(m_settings);
}

QString EditorWindow::documentType() const
{
    // Empty while no highlighter is built, even if an item is selected.
    return m_lexer ? m_documentTypes->currentText() : QString();
}

// Turns colours on and off without dropping the built lexer, so they can come back without reading
// the scheme again.
void EditorWindow::setSyntaxColours(bool on)
{
    m_settings.set(EditorSettings::SyntaxColours, on);
    m_text->setLexer(on && m_lexer ? m_lexer.get() : nullptr);
    // Without a lexer the text area falls back to its own styles, so the editor font is set again.
    if (!on || !m_lexer)
        m_text->setFont(editorFont(m_fixedFont));
    applySettings(m_settings);
}

void EditorWindow::toggleSpecialSymbols(bool on)
{
    // Both the button state and the setting flag change, so the choice is saved along with the
    // other settings.
    m_settings.specialSymbolsButton = on;
    m_settings.set(EditorSettings::SpecialSymbols, on);
    applySettings(m_settings);
}

// Takes a full copy of the settings and applies every field, so it can be called again at any time
// with the same result; it also runs as the options dialog's change handler.
void EditorWindow::applySettings(const EditorSettings &settings)
{
    m_settings = settings;
    QsciScintilla &t = *m_text;
    t.setEdgeMode(settings.has(EditorSettings::RightMargin) ? QsciScintilla::EdgeLine : QsciScintilla::EdgeNone);
    t.setEdgeColumn(settings.marginColumn);
    // A missing stored colour gives light gray for the margin line.
    t.setEdgeColor(settings.marginColour ? fromStoredColour(*settings.marginColour) : QColor(Qt::lightGray));
    t.setMarginWidth(1, settings.has(EditorSettings::Gutter) ? settings.gutterWidth : 0);
    // With line numbers off the text area is first given an empty sample and then width 0, so the
    // margin disappears.
    t.setMarginWidth(0, settings.has(EditorSettings::LineNumbers) ? QStringLiteral("0000000") : QString());
    if (!settings.has(EditorSettings::LineNumbers))
        t.setMarginWidth(0, 0);
    // Without a stored gutter colour the gutter takes the application's button colour.
    const QColor gutter = settings.gutterColour ? fromStoredColour(*settings.gutterColour)
                                                : QApplication::palette().color(QPalette::Button);
    t.setMarginsBackgroundColor(gutter);
    t.setWhitespaceVisibility(settings.has(EditorSettings::SpecialSymbols) ? QsciScintilla::WsVisible
                                                                           : QsciScintilla::WsInvisible);
    t.setEolVisibility(settings.has(EditorSettings::SpecialSymbols));
    // Out-of-range values are clamped: 0 spaces in a tab becomes 1 and 100 becomes 64.
    t.setTabWidth(qBound(1, settings.spacesInTab, 64));
    t.setIndentationWidth(qBound(1, settings.blockIndent, 64));
    t.setIndentationsUseTabs(settings.has(EditorSettings::TabCharacter));
    t.setAutoIndent(settings.has(EditorSettings::AutoIndent));
    t.setBackspaceUnindents(settings.has(EditorSettings::BackspaceUnindents));
    t.setTabIndents(settings.has(EditorSettings::SmartTab));
    // The caret may stand past the end of a line (blanks are filled in when typing there), and
    // the text may scroll past its last line.
    t.SendScintilla(QsciScintillaBase::SCI_SETVIRTUALSPACEOPTIONS,
                    settings.has(EditorSettings::LimitToLineEnd) ? 1 /* block selections only */ : 3);
    // With "beyond file end" on, the text may scroll until its last line reaches the top of the
    // view.
    t.SendScintilla(QsciScintillaBase::SCI_SETENDATLASTLINE, settings.has(EditorSettings::BeyondFileEnd) ? 0 : 1);
    t.SendScintilla(QsciScintillaBase::SCI_SETCARETSTYLE,
                    settings.has(EditorSettings::BlockOverwriteCaret) ? 0x11 /* line, block when overwriting */ : 1);
    // The widest position counts characters; it is turned into pixels by the width of "0", so 1024
    // positions at 8 pixels each give 8192 pixels, and 0 or less counts as 1.
    t.SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH,
                    qMax(1, settings.horizontalMaximum) * QFontMetrics(t.font()).horizontalAdvance(u'0'));
    t.setWrapMode(settings.wordWrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    const bool syntax = settings.has(EditorSettings::SyntaxColours);
    // Also runs from the constructor, after buildMenus, so the check box already exists there; the
    // check only guards a call with it still unset.
    if (m_syntax)
        m_syntax->setChecked(syntax);
    // The lexer is only swapped when its presence has to change, so the text is not coloured again
    // on every settings change.
    if (bool(t.lexer()) != (syntax && m_lexer))
        t.setLexer(syntax && m_lexer ? m_lexer.get() : nullptr);
    if (QAction *symbols = action(QStringLiteral("specialSymbols")))
        symbols->setChecked(settings.has(EditorSettings::SpecialSymbols));
}

void EditorWindow::saveSettings()
{
    m_settings.save(m_store);
}

void EditorWindow::reloadSettings()
{
    applySettings(EditorSettings::load(m_store));
}

// The settings are stored before the dialog opens, so after Abbrechen or closing reloadSettings
// returns exactly the state from before; the dialog's changes show live through applySettings.
void EditorWindow::openOptions()
{
    saveSettings();
    EditorOptionsDialog dialog(m_settings, this);
    connect(&dialog, &EditorOptionsDialog::changed, this, &EditorWindow::applySettings);
    if (dialog.exec() != QDialog::Accepted)
        reloadSettings();
}

bool EditorWindow::isModified() const
{
    return m_text->isModified();
}

void EditorWindow::inform(const QString &text)
{
    m_messages.showBox(text, MessageKind::Information, MessageButton::Ok);
}

// The text is encoded in the encoding it was read with and with the given line endings; on failure
// an error box names the path and the reason, and the text keeps its modified state.
bool EditorWindow::writeText(const QString &path, textfile::LineEndings form)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString error = textfile::write(path, textfile::encode(m_text->text(), form, m_encoding));
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty()) {
        m_messages.showBox(QStringLiteral("Die Datei\n%1\nkonnte nicht gespeichert werden: %2").arg(path, error),
                           MessageKind::Error, MessageButton::Ok);
        return false;
    }
    return true;
}

bool EditorWindow::save()
{
    // Saving an unchanged file needs a Yes first.
    if (!m_text->isModified()
        && m_messages.showBox(QStringLiteral("Die Datei wurde nicht verändert,\r\n\r\nsoll sie trotzdem gespeichert werden ?\r\n"),
                              MessageKind::Confirmation, MessageButton::Yes | MessageButton::No)
               != MessageResult::Yes)
        return false;
    // saveAs reports nothing, so the modified flag shows whether it saved.
    if (m_filePath.isEmpty()) {
        saveAs();
        return !m_text->isModified();
    }
    // A plain save always writes Windows line endings, and later saveAs and uploads use them as
    // well, until saveUnix chooses Unix.
    m_lineEndings = textfile::LineEndings::Windows;
    if (!writeText(m_filePath, m_lineEndings))
        return false;
    m_text->setModified(false);
    inform(QStringLiteral("Datei wurde lokal gespeichert"));
    return true;
}

// Only for a file loaded from disk; it writes Unix line endings without asking, even when the text
// is unchanged.
bool EditorWindow::saveUnix()
{
    if (m_filePath.isEmpty())
        return false;
    m_lineEndings = textfile::LineEndings::Unix;
    if (!writeText(m_filePath, m_lineEndings))
        return false;
    m_text->setModified(false);
    inform(QStringLiteral("Datei wurde lokal gespeichert"));
    return true;
}

void EditorWindow::saveAs()
{
    const QString start = m_filePath.isEmpty() ? QString() : m_filePath;
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Speichern als..."), start);
    if (!path.isEmpty())
        saveTo(path);
}

// Saves under the chosen path with the line endings last used; m_filePath stays as it was, so
// later saves still go to the first file.
bool EditorWindow::saveTo(const QString &path)
{
    if (!writeText(path, m_lineEndings))
        return false;
    m_text->setModified(false);
    return true;
}

// The mode callback runs before the upload, so the choice applies to this send.
bool EditorWindow::sendWithMode(TransferMode mode)
{
    if (m_modeChoice)
        m_modeChoice(mode);
    return sendToServer();
}

// The title, trimmed, is the path on the server; the local file is written first and that file is
// what the upload callback sends.
bool EditorWindow::sendToServer()
{
    if (!m_upload)
        return false;
    const QString serverPath = m_title.trimmed();
    // An unchanged text is not sent; the user is told so and the result is false.
    if (!m_text->isModified()) {
        inform(QStringLiteral("Die Datei wurde nicht verändert"));
        return false;
    }
    if (!writeText(m_filePath, m_lineEndings))
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool sent = m_upload(m_filePath, serverPath);
    QApplication::restoreOverrideCursor();
    // Only a successful send clears the modified flag, so a failed one keeps the close question.
    if (sent) {
        m_text->setModified(false);
        inform(QStringLiteral("Die Datei\r\n") + serverPath + QStringLiteral("\r\nwurde auf an den Server gesendet"));
    } else {
        inform(QStringLiteral("Die Datei\r\n") + serverPath + QStringLiteral("\r\nkonnte nicht gesendet werden!"));
    }
    return sent;
}

// The chosen export format decides the title, filter and default suffix, so a name typed without
// suffix gets .html or .rtf.
void EditorWindow::exportWithDialog(bool html)
{
    QFileDialog dialog(this, html ? QStringLiteral("Im HTML format exportieren") : QStringLiteral("Im RTFormat exportieren"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(html ? QStringLiteral("html Dateien(*.htm *.html)") : QStringLiteral("Rich Text (*.rtf)"));
    dialog.setDefaultSuffix(html ? QStringLiteral("html") : QStringLiteral("rtf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    if (html)
        exportHtml(path);
    else
        exportRtf(path);
}

namespace {

// The text with its styles as the highlighter left them.
void styledRuns(QsciScintilla &text, QsciLexer *lexer, QList<styledexport::Style> &styles, QList<styledexport::Run> &runs)
{
    // Styles the whole text first, so the runs match what is shown even for parts not yet scrolled
    // into view.
    text.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
    const long length = text.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    // A direct pointer into the editor's UTF-8 buffer; runs are cut from it by byte offsets.
    const auto *bytes = reinterpret_cast<const char *>(text.SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    QHash<int, int> indexOfStyle;
    // Each editor style number gets one entry in styles, made on first use and found again through
    // indexOfStyle afterwards.
    const auto styleIndex = [&](int style) {
        const auto found = indexOfStyle.constFind(style);
        if (found != indexOfStyle.cend())
            return *found;
        styledexport::Style s;
        if (lexer) {
            s.foreground = lexer->color(style).rgb() & 0xFFFFFF;
            s.background = lexer->paper(style).rgb() & 0xFFFFFF;
            s.bold = lexer->font(style).bold();
            s.italic = lexer->font(style).italic();
        }
        styles.append(s);
        indexOfStyle.insert(style, int(styles.size() - 1));
        return int(styles.size() - 1);
    };
    long start = 0;
    // current holds the style of the run in progress, starting with the first byte's.
    int current = length > 0 ? int(text.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 0)) : 0;
    // The -1 at i == length always differs from a real style, so the last run is written out too.
    // For styles 5, 5, 7 over three bytes: bytes 0 to 1 become a style-5 run at i = 2, and byte 2
    // a style-7 run at i = 3.
    for (long i = 1; i <= length; ++i) {
        const int style = i < length ? int(text.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, i)) : -1;
        if (style == current)
            continue;
        // Without a lexer every run is mapped to style 0, so styles holds a single default entry.
        runs.append({QString::fromUtf8(bytes + start, i - start), styleIndex(lexer ? current : 0)});
        start = i;
        current = style;
    }
}

} // namespace

bool EditorWindow::exportHtml(const QString &path)
{
    QList<styledexport::Style> styles;
    QList<styledexport::Run> runs;
    styledRuns(*m_text, m_text->lexer(), styles, runs);
    // A blank title falls back to the export file's name.
    const QString title = m_title.trimmed().isEmpty() ? QFileInfo(path).fileName() : m_title.trimmed();
    const QString error = textfile::write(path, styledexport::html(title, m_text->font().family(), styles, runs));
    if (!error.isEmpty())
        m_messages.showBox(QStringLiteral("Die Datei\n%1\nkonnte nicht gespeichert werden: %2").arg(path, error),
                           MessageKind::Error, MessageButton::Ok);
    return error.isEmpty();
}

bool EditorWindow::exportRtf(const QString &path)
{
    QList<styledexport::Style> styles;
    QList<styledexport::Run> runs;
    styledRuns(*m_text, m_text->lexer(), styles, runs);
    // Converts pixels to points at three quarters, with at least 8: 16 pixels give 12 points, and
    // anything below about 11 pixels gives 8.
    const int points = qMax(8, qRound(m_text->font().pixelSize() * 0.75));
    const QString error = textfile::write(path, styledexport::rtf(m_text->font().family(), points, styles, runs));
    if (!error.isEmpty())
        m_messages.showBox(QStringLiteral("Die Datei\n%1\nkonnte nicht gespeichert werden: %2").arg(path, error),
                           MessageKind::Error, MessageButton::Ok);
    return error.isEmpty();
}

void EditorWindow::print()
{
    ProgressPrinter printer;
    printer.setDocName(m_title.trimmed());
    // The print dialog fills in the printer's settings before printing starts.
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Datei drucken"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A cancel in the progress window also counts as not fully printed.
    if (!printer.print(m_text, this))
        m_messages.showBox(QStringLiteral("Die Datei wurde nicht vollständig gedruckt."), MessageKind::Error, MessageButton::Ok);
}

// Writes a PDF without any dialog but still shows the progress window; returns false on failure or
// cancel.
bool EditorWindow::printTo(const QString &pdfPath)
{
    ProgressPrinter printer;
    printer.setDocName(m_title.trimmed());
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    return printer.print(m_text, this);
}

void EditorWindow::showFind(bool replace)
{
    // The selection is used as the starting search text; without one, and if the setting is on,
    // the word at the cursor is used.
    QString start = m_text->selectedText();
    if (start.isEmpty() && m_settings.has(EditorSettings::FindTextAtCursor)) {
        int line = 0;
        int index = 0;
        m_text->getCursorPosition(&line, &index);
        start = m_text->wordAtLineIndex(line, index);
    }
    // A selection spanning several lines is not offered as search text.
    m_find->start(replace, start.contains(u'\n') ? QString() : start);
}

bool EditorWindow::findNext()
{
    const QString what = m_find->findText();
    // With no search text the find dialog is opened instead of searching.
    if (what.isEmpty()) {
        showFind(false);
        return false;
    }
    // -1 for line and index means the search starts at the current position.
    int line = -1;
    int index = -1;
    // Searching backwards starts at the start of the selection, so the hit that is already
    // selected is not found again.
    if (m_find->backwards() && m_text->hasSelectedText()) {
        int toLine = 0;
        int toIndex = 0;
        m_text->getSelection(&line, &index, &toLine, &toIndex);
    }
    // At the end of the text the search goes on from its start (and backwards from its end).
    const bool found = m_text->findFirst(what, false, m_find->caseSensitive(), m_find->wholeWords(), true,
                                         !m_find->backwards(), line, index);
    if (!found)
        inform(QStringLiteral("Der Text \"%1\" wurde nicht gefunden.").arg(what));
    return found;
}

// Replaces only when the selection equals the search text under the current case setting, which is
// the case right after a hit; then moves on to the next hit.
void EditorWindow::replaceNext()
{
    if (m_text->isReadOnly())
        return;
    const Qt::CaseSensitivity cs = m_find->caseSensitive() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (m_text->hasSelectedText() && m_text->selectedText().compare(m_find->findText(), cs) == 0)
        m_text->replaceSelectedText(m_find->replaceText());
    findNext();
}

// Does nothing with empty search text or read-only text; otherwise every replacement is one undo
// step, and the count is reported even when it is 0.
void EditorWindow::replaceAll()
{
    const QString what = m_find->findText();
    if (what.isEmpty() || m_text->isReadOnly())
        return;
    int count = 0;
    m_text->beginUndoAction();
    // Starts at the top without wrapping, so the loop ends at the last hit instead of starting
    // over on replaced text; show is false, so the view does not jump for each hit.
    bool found = m_text->findFirst(what, false, m_find->caseSensitive(), m_find->wholeWords(), false, true, 0, 0, false);
    while (found) {
        m_text->replace(m_find->replaceText());
        ++count;
        found = m_text->findNext();
    }
    m_text->endUndoAction();
    inform(QStringLiteral("%1 Stelle(n) ersetzt.").arg(count));
}

// Every way of closing runs through here, both "Editor beenden" and Esc through reject. The
// settings are stored even when the user then keeps the editor open.
void EditorWindow::done(int result)
{
    saveSettings();
    if (m_text->isModified()
        && m_messages.showBox(
               QStringLiteral("Die Datei wurde verändert aber nicht gespeichert!\n\nSoll der Editor ohne Speichern beendet werden ?"),
               MessageKind::Confirmation, MessageButton::Yes | MessageButton::No)
               != MessageResult::Yes)
        return;
    // The find dialog is hidden, so it does not stay open after the editor closes.
    m_find->hide();
    writePlacement();
    QDialog::done(result);
}

} // namespace loftwing
