#pragma once

#include "core/editor/editorsettings.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace loftwing {

// "Editor ...": every editing setting of the editor. Each change is sent at once (the editor
// shows it); "Übernehmen" keeps the changes, "Abbrechen" and the close button leave the caller
// to load the saved settings again. The hint of the control under the mouse shows at the bottom.
class EditorOptionsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit EditorOptionsDialog(const EditorSettings &settings, QWidget *parent = nullptr);

    const EditorSettings &settings() const { return m_settings; }
    // The number fields, for tests: margin column, widest position, gutter width, tab positions,
    // block indent, spaces in a tab.
    QLineEdit *field(const QString &name) const;
    QCheckBox *box(const QString &caption) const;

    void done(int result) override;

signals:
    void changed(const EditorSettings &settings);

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    QLineEdit *numberField(const QString &name, bool commaAllowed, const QString &hint, std::function<void(const QString &)> store,
                           const QString &initial, const editorfields::Range *range);
    QCheckBox *optionBox(const QString &caption, bool checked, const QString &hint, std::function<void(bool)> store);
    void emitChange();

    EditorSettings m_settings;
    QPlainTextEdit *m_hint = nullptr;
    QHash<QString, QLineEdit *> m_fields;
    QList<QCheckBox *> m_boxes;
};

} // namespace loftwing
