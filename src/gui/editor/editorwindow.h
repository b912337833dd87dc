#pragma once

#include "core/editor/editorsettings.h"
#include "core/editor/syntaxschemes.h"
#include "core/editor/textfile.h"
#include "core/transfer/serversession.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QsciLexer;
class QsciScintilla;

namespace loftwing {

class FindReplaceDialog;
class Messages;
class SettingsStore;

// The internal editor: shows a text (a local file, a server file's temporary copy, the session
// log, a log file or a server listing), saves it in the Windows or the UNIX line-ending form,
// sends a server file back, exports it as HTML or RTF, prints it, finds and replaces, highlights
// it by its file type, and keeps its placement and editing settings.
class EditorWindow : public QDialog
{
    Q_OBJECT
public:
    // Sends the saved local copy to the server path; true when it arrived.
    using Upload = std::function<bool(const QString &localPath, const QString &serverPath)>;
    // Sets the main window's transfer mode before a send.
    using ModeChoice = std::function<void(TransferMode)>;

    EditorWindow(SettingsStore &settings, Messages &messages, QWidget *parent = nullptr);
    ~EditorWindow() override;

    // The file's text under title; the extension comes from the file. A file that cannot be read
    // is reported; a binary file, or one larger than 64 MB, is opened only when the user agrees.
    // False when nothing was loaded.
    bool loadFile(const QString &title, const QString &filePath);
    // A text without a file; extension (with its dot) chooses the highlighting.
    void setText(const QString &title, const QString &text, const QString &extension, bool readOnly);
    // A server file: the text came from filePath, a temporary copy, and goes back to the server
    // path in the title through upload. Enables the send commands.
    void setServerUpload(Upload upload, ModeChoice modeChoice);

    // The commands, also for tests; each reports to the user as the menu entry does.
    bool save();
    bool saveUnix();
    bool saveTo(const QString &path);
    bool sendToServer();
    bool sendWithMode(TransferMode mode);
    bool exportHtml(const QString &path);
    bool exportRtf(const QString &path);
    // Prints into a PDF file with the progress window ("Datei drucken" asks for the printer,
    // where printing to a file is offered too); false when printing failed or was cancelled.
    bool printTo(const QString &pdfPath);
    void openOptions();
    void chooseDocumentType(int index);

    QsciScintilla *textArea() const { return m_text; }
    QString title() const { return m_title; }
    QString filePath() const { return m_filePath; }
    textfile::LineEndings lineEndings() const { return m_lineEndings; }
    QString documentType() const; // the scheme's name; empty for none
    bool isModified() const;
    const EditorSettings &settings() const { return m_settings; }
    QAction *action(const QString &name) const;
    QString statusText(int panel) const;

    // Applies settings to the text area at once (the options dialog shows each change so).
    void applySettings(const EditorSettings &settings);
    void saveSettings();
    void reloadSettings();

    void done(int result) override;

private:
    void buildActions();
    // Ctrl+S: "Senden" for a file from the server, "Speichern" for a local one.
    void assignSaveKey();
    void buildMenus();
    void buildStatusBar();
    void readPlacement();
    void writePlacement();
    void showText(const QString &text);
    void prepareDocument();
    void updateStatus();
    bool writeText(const QString &path, textfile::LineEndings form);
    void saveAs();
    void exportWithDialog(bool html);
    void print();
    void showFind(bool replace);
    bool findNext();
    void replaceNext();
    void replaceAll();
    void toggleSpecialSymbols(bool on);
    void setSyntaxColours(bool on);
    void inform(const QString &text);
    QString schemeFolder() const;
    std::unique_ptr<QsciLexer> makeLexer(const syntaxschemes::Scheme &scheme);

    SettingsStore &m_store;
    Messages &m_messages;
    EditorSettings m_settings;
    QsciScintilla *m_text = nullptr;
    std::unique_ptr<QsciLexer> m_lexer;
    QComboBox *m_documentTypes = nullptr;
    QCheckBox *m_syntax = nullptr;
    QLabel *m_panels[4] = {};
    FindReplaceDialog *m_find = nullptr;
    QList<syntaxschemes::Scheme> m_schemes;
    QHash<QString, QAction *> m_actions;

    QString m_title;
    QString m_filePath;
    QString m_extension;
    textfile::LineEndings m_lineEndings = textfile::LineEndings::Windows;
    textfile::Encoding m_encoding = textfile::Encoding::Utf8;
    bool m_fixedFont = false;
    Upload m_upload;
    ModeChoice m_modeChoice;
};

} // namespace loftwing
