/*
 * Builds the modal sound dialog: two framed groups, one for the failure sound and one for the
 * success sound, each with a tick, a read-only file field and buttons to choose and test a file.
 * The constructor fills the widgets from the stored SoundChoice, or, when nothing is stored, from
 * the files the Sounds object uses; choice() reads the widgets back. Only accept writes the choice
 * through SoundSettings, and cancelling leaves the store untouched. Choosing a file goes through
 * the replaceable m_chooseFile, and testing goes through the player the Sounds object hands out,
 * when it has one.
 */
#include "gui/tools/sounddialog.h"

#include "core/base/programfolders.h"
#include "core/tools/sounds.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace loftwing {

namespace {

// The default chooser is a modal open dialog limited to existing .wav files. Cancelling, or
// accepting with no selection, yields an empty string, which chooseFileFor treats as keeping the
// old file.
QString askForSoundFile(QWidget *parent, const QString &startFolder)
{
    QFileDialog dialog(parent, QString(), startFolder, QStringLiteral("Sounddateien (*.wav)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(QStringLiteral("wav"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// Turning off auto-default keeps these buttons from becoming the default button when they get
// focus, so Return stays with "ok", the only default button.
QPushButton *plainButton(const QString &caption, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

// m_chooseFile starts as the standard file dialog; setFileChooser can replace it after
// construction.
SoundDialog::SoundDialog(SettingsStore &store, Sounds &sounds, QWidget *parent)
    : QDialog(parent), m_store(store), m_sounds(sounds), m_chooseFile(askForSoundFile)
{
    setObjectName(QStringLiteral("frmSound"));
    setWindowTitle(QStringLiteral("Klänge abspielen bei Erfolg oder Fehler"));
    setModal(true);

    // buildGroup assigns m_errorOn and m_errorFile through its reference parameters, and the
    // second call assigns m_okOn and m_okFile the same way, so showChoice further down may only
    // run after both groups exist.
    QWidget *errorGroup = buildGroup("acCheckGroupBoxError", QStringLiteral("Spiele diese Klangdatei bei Fehlern"),
                                     m_errorOn, m_errorFile, "errorSoundFile");
    QWidget *okGroup =
        buildGroup("acCheckGroupBoxOk", QStringLiteral("Spiele diese Klangdatei bei Erfolg (Upload, download etc.)"),
                   m_okOn, m_okFile, "successSoundFile");

    auto *ok = new QPushButton(QStringLiteral("ok"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    QPushButton *cancel = plainButton(QStringLiteral("Abbechen"), "cancel", this);
    connect(ok, &QPushButton::clicked, this, &SoundDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &SoundDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(errorGroup);
    layout->addWidget(okGroup);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(480, 300);

    const SoundSettings settings(m_store);
    if (settings.exists()) {
        showChoice(settings.read());
    } else {
        // Nothing stored yet: the sounds in use are offered where their files exist.
        SoundChoice present;
        // A sound is offered and ticked only when its file is an existing regular file. For
        // example, if only the success file exists, the error group shows an empty, unticked field
        // and the success group shows that path ticked.
        if (QFileInfo(m_sounds.errorSoundFile()).isFile()) {
            present.errorFile = m_sounds.errorSoundFile();
            present.errorOn = true;
        }
        if (QFileInfo(m_sounds.okSoundFile()).isFile()) {
            present.okFile = m_sounds.okSoundFile();
            present.okOn = true;
        }
        showChoice(present);
    }
}

QWidget *SoundDialog::buildGroup(const char *name, const QString &caption, QCheckBox *&tick, QLineEdit *&field,
                               const char *fieldName)
{
    // The tick sits inside the frame rather than in a checkable group box: a group box would
    // disable its buttons while unticked, and "Testen" works either way.
    auto *group = new QGroupBox(this);
    // For the name "acCheckGroupBoxError" the frame becomes "acCheckGroupBoxErrorFrame", and the
    // tick keeps the plain name.
    group->setObjectName(QLatin1String(name) + QLatin1String("Frame"));
    tick = new QCheckBox(caption, group);
    tick->setObjectName(QLatin1String(name));
    field = new QLineEdit(group);
    field->setObjectName(QLatin1String(fieldName));
    // The path can change only through the chooser, never by typing.
    field->setReadOnly(true);
    QPushButton *choose = plainButton(QStringLiteral("Andere Datei wählen"), "choose", group);
    QPushButton *test = plainButton(QStringLiteral("Testen"), "test", group);
    // Each group's buttons are bound to that group's own field when the group is built.
    QLineEdit *const target = field;
    connect(choose, &QPushButton::clicked, this, [this, target] { chooseFileFor(target); });
    connect(test, &QPushButton::clicked, this, [this, target] { playFileOf(target); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(choose);
    buttons->addWidget(test);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(tick);
    layout->addWidget(field);
    layout->addLayout(buttons);
    return group;
}

void SoundDialog::showChoice(const SoundChoice &choice)
{
    m_errorFile->setText(choice.errorFile);
    m_errorOn->setChecked(choice.errorOn);
    m_okFile->setText(choice.okFile);
    m_okOn->setChecked(choice.okOn);
}

SoundChoice SoundDialog::choice() const
{
    SoundChoice result;
    result.errorFile = m_errorFile->text();
    result.errorOn = m_errorOn->isChecked();
    result.okFile = m_okFile->text();
    result.okOn = m_okOn->isChecked();
    return result;
}

void SoundDialog::chooseFileFor(QLineEdit *field)
{
    // The chooser always starts in the program folder. An empty answer leaves the field as it was.
    const QString file = m_chooseFile(this, ProgramFolders::programFolder());
    if (!file.isEmpty())
        field->setText(file);
}

void SoundDialog::playFileOf(const QLineEdit *field)
{
    // Testing plays whatever the field holds, ticked or not. Nothing happens when there is no
    // player or the field is empty.
    if (SoundPlayer *player = m_sounds.player(); player != nullptr && !field->text().isEmpty())
        player->play(field->text());
}

void SoundDialog::accept()
{
    // The choice is written before QDialog::accept closes the dialog, so code reacting to the
    // accepted result already finds the new settings.
    SoundSettings(m_store).write(choice());
    QDialog::accept();
}

} // namespace loftwing
