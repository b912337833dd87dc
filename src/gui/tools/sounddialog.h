#pragma once

#include "core/tools/soundsettings.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace loftwing {

class SettingsStore;
class Sounds;

// "Klänge abspielen bei Erfolg oder Fehler": the user picks the sound files for failures and for
// success and ticks those that are played. "Testen" plays a file through the program's player at
// once, ticked or not. Only "ok" stores the choice; the caller then lets the sounds read it again
// (Sounds::loadSoundFiles), whatever the answer was.
class SoundDialog : public QDialog
{
    Q_OBJECT
public:
    // Shows the stored choice; when nothing is stored yet, it offers the present sound files of
    // sounds, each ticked when its file exists.
    SoundDialog(SettingsStore &store, Sounds &sounds, QWidget *parent = nullptr);

    // Asks for a sound file, starting in the given folder; an empty answer keeps the old file.
    // The standard file dialog unless replaced (tests answer without a window).
    using FileChooser = std::function<QString(QWidget *parent, const QString &startFolder)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    // The choice as the dialog shows it.
    SoundChoice choice() const;

public slots:
    // "ok": stores the choice and closes.
    void accept() override;

private:
    QWidget *buildGroup(const char *name, const QString &caption, QCheckBox *&tick, QLineEdit *&field,
                        const char *fieldName);
    void showChoice(const SoundChoice &choice);
    void chooseFileFor(QLineEdit *field);
    void playFileOf(const QLineEdit *field);

    SettingsStore &m_store;
    Sounds &m_sounds;
    FileChooser m_chooseFile;
    QCheckBox *m_errorOn = nullptr;
    QCheckBox *m_okOn = nullptr;
    QLineEdit *m_errorFile = nullptr;
    QLineEdit *m_okFile = nullptr;
};

} // namespace loftwing
