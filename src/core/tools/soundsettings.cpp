/*
 * Reads and writes the sound dialog's four values as form settings under FormSound, in the
 * settings store it is given.
 */
#include "core/tools/soundsettings.h"

#include "core/base/formsettings.h"
#include "core/base/programfolders.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"

namespace loftwing {

namespace {

// The value names of the dialog's controls; values stored under other names are not read back.
const QString kFormName = QStringLiteral("FormSound");
const QString kErrorFile = QStringLiteral("Edit1_Text");
const QString kOkFile = QStringLiteral("Edit2_Text");
const QString kErrorOn = QStringLiteral("acCheckGroupBoxError_Checked");
const QString kOkOn = QStringLiteral("acCheckGroupBoxOk_Checked");

} // namespace

SoundSettings::SoundSettings(SettingsStore &store) : m_store(store)
{
}

QString SoundSettings::key()
{
    return settingskeys::form(kFormName);
}

QString SoundSettings::defaultErrorFile()
{
    return ProgramFolders::programFolder(QStringLiteral("fehler.wav"));
}

QString SoundSettings::defaultOkFile()
{
    return ProgramFolders::programFolder(QStringLiteral("ok.wav"));
}

bool SoundSettings::exists() const
{
    // Checks only that the form's key is present, not any of the four values.
    return m_store.keyExists(key());
}

SoundChoice SoundSettings::read() const
{
    const FormSettings form(m_store, kFormName);
    SoundChoice choice;
    choice.errorFile = form.readString(kErrorFile);
    choice.errorOn = form.readBool(kErrorOn, false);
    choice.okFile = form.readString(kOkFile);
    choice.okOn = form.readBool(kOkOn, false);
    return choice;
}

bool SoundSettings::write(const SoundChoice &choice)
{
    FormSettings form(m_store, kFormName);
    bool written = true;
    {
        // The batch must close before lastWriteError is read below, hence the inner block.
        const SettingsStore::Batch batch(m_store);
        // Each write call comes before && written, so every value is still attempted after an
        // earlier one failed.
        written = form.writeString(kErrorFile, choice.errorFile) && written;
        written = form.writeString(kOkFile, choice.okFile) && written;
        written = form.writeBool(kErrorOn, choice.errorOn) && written;
        written = form.writeBool(kOkOn, choice.okOn) && written;
    }
    // The file is written when the batch ends.
    return written && m_store.lastWriteError().isEmpty();
}

} // namespace loftwing
