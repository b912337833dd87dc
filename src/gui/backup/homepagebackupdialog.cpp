/*
 * Packs the project's file list into a zip archive whose name the user picks, through three pages
 * in a QStackedWidget: choice, progress and done. backUpFiles moves from the choice page to the
 * progress page and calls homepagebackup::write. Its callback updates both bars, pumps events and
 * returns false once Abbrechen was clicked. Afterwards the dialog rejects on a cancel, goes back
 * to the choice page with a warning on an error, or shows the done page with the count.
 * chooseArchive can replace the save dialog.
 */
#include "gui/backup/homepagebackupdialog.h"

#include "core/backup/homepagebackup.h"
#include "core/base/messages.h"

#include <QApplication>
#include <QFileDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace loftwing {

namespace {

// The text is appended to the packed count, so it begins with a space: 12 packed files give "12
// Dateien der Dateiliste ...".
const QString kDoneText = QStringLiteral(
    " Dateien der Dateiliste wurden gesichert.\n\nWindows XP unterstützt ZIP-Archive ohne Hilfsmittel.\n\n"
    "Aus ZIP-Archiven können ohne Aufwand auch einzelne Dateien restauriert werden.");

} // namespace

HomepageBackupDialog::HomepageBackupDialog(Messages &messages, const QString &projectName, const QString &rootFolder,
                                           const QStringList &files, const QString &backupFolder, QWidget *parent)
    : QDialog(parent), m_messages(messages), m_projectName(projectName), m_rootFolder(rootFolder), m_files(files),
      m_backupFolder(backupFolder)
{
    setObjectName(QStringLiteral("frmSichern"));
    setWindowTitle(QStringLiteral("Datensicherungs Tool Loftwing"));
    // The first widget added to the stack is the one shown, so the dialog opens on the choice
    // page.
    m_pages = new QStackedWidget(this);
    m_choicePage = buildChoicePage();
    m_progressPage = buildProgressPage();
    m_donePage = buildDonePage();
    m_pages->addWidget(m_choicePage);
    m_pages->addWidget(m_progressPage);
    m_pages->addWidget(m_donePage);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    resize(560, 320);
}

QWidget *HomepageBackupDialog::currentPage() const
{
    return m_pages->currentWidget();
}

QWidget *HomepageBackupDialog::buildChoicePage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    auto *caption = new QLabel(QStringLiteral("Sichern aller Homepage-Dateien des Projekts : ") + m_projectName, page);
    auto *heading = new QLabel(QStringLiteral("Sicherung Ihrer Homepage-Dateien"), page);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto *text = new QLabel(
        QStringLiteral("Sie können alle  Dateien der Dateiliste zu einem Archiv zusammenfassen. Zur\n"
                       "Auswahl stehen die Sicherung als ZIP-Archiv oder als selbst-entpackendes Programm.\n\n"
                       "Windows XP unterstützt ZIP-Archive ohne Hilfsmittel. Dieses Format ist daher zu empfehlen. "
                       "Aus ZIP-Archiven können ohne Aufwand auch einzelne Dateien restauriert werden."),
        page);
    text->setWordWrap(true);
    m_zipChoice = new QRadioButton(QStringLiteral("ZIP-Archiv"), page);
    m_zipChoice->setChecked(true);
    // There is no self-extracting format on this system; the choice stays for the layout.
    m_selfExtractingChoice = new QRadioButton(QStringLiteral("Selbst-entpackendes Programm"), page);
    m_selfExtractingChoice->setEnabled(false);
    auto *start = new QPushButton(QStringLiteral("Alle Dateien der Dateiliste sichern"), page);
    start->setObjectName(QStringLiteral("startBackup"));
    auto *close = new QPushButton(QStringLiteral("Beenden"), page);
    // The start button runs the whole backup synchronously inside its click handler.
    connect(start, &QPushButton::clicked, this, &HomepageBackupDialog::backUpFiles);
    // Beenden on the choice page rejects the dialog, while the one on the done page accepts it. A
    // caller can therefore tell a finished backup from one left without packing.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(caption);
    layout->addWidget(heading);
    layout->addWidget(text);
    layout->addWidget(m_zipChoice);
    layout->addWidget(m_selfExtractingChoice);
    layout->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    return page;
}

QWidget *HomepageBackupDialog::buildProgressPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("Fortschritt"));
    auto *layout = new QVBoxLayout(page);
    m_totalLabel = new QLabel(QStringLiteral("Total"), page);
    m_totalBar = new QProgressBar(page);
    m_totalBar->setRange(0, 100);
    m_fileBar = new QProgressBar(page);
    m_fileBar->setRange(0, 100);
    m_cancel = new QPushButton(QStringLiteral("Abbrechen"), page);
    // Only a flag is set here. The click is delivered during processEvents inside the progress
    // callback, and write sees it when that callback returns false.
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_cancelRequested = true; });
    layout->addWidget(m_totalLabel);
    layout->addWidget(m_totalBar);
    layout->addWidget(new QLabel(QStringLiteral("Aktuelle Datei"), page));
    layout->addWidget(m_fileBar);
    layout->addStretch();
    layout->addWidget(m_cancel, 0, Qt::AlignRight);
    return page;
}

QWidget *HomepageBackupDialog::buildDonePage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("Fertig"));
    auto *layout = new QVBoxLayout(page);
    m_doneText = new QLabel(page);
    m_doneText->setWordWrap(true);
    auto *close = new QPushButton(QStringLiteral("Beenden"), page);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(m_doneText);
    layout->addStretch();
    layout->addWidget(close, 0, Qt::AlignRight);
    return page;
}

// The hook is asked first, so tests answer without a modal dialog. An empty string from either
// source means the user cancelled.
QString HomepageBackupDialog::askForArchive(const QString &proposed)
{
    if (chooseArchive)
        return chooseArchive(proposed);
    return QFileDialog::getSaveFileName(this, QString(), proposed, QStringLiteral("Zip-Archive (*.ZIP *.zip)"));
}

void HomepageBackupDialog::backUpFiles()
{
    // The flag is reset so that an Abbrechen from an earlier run does not stop this one at its
    // first callback.
    m_cancelRequested = false;
    if (m_files.isEmpty()) {
        m_messages.showInformation(QStringLiteral("Keine Dateien in der Dateiliste"));
        return;
    }
    // The label is set before the save dialog, so the progress page already shows the count, e.g.
    // "Total 3 Dateien".
    m_totalLabel->setText(QStringLiteral("Total ") + QString::number(m_files.size()) + QStringLiteral(" Dateien"));
    // The backup folder and the project name are joined with no separator, so m_backupFolder must
    // end with a slash.
    const QString chosen = askForArchive(m_backupFolder + m_projectName);
    if (chosen.isEmpty())
        return;
    // The path written and reported by archivePath is the one archiveNameFor derives, not the raw
    // answer.
    m_archivePath = homepagebackup::archiveNameFor(chosen);

    m_pages->setCurrentWidget(m_progressPage);
    const homepagebackup::Outcome outcome =
        homepagebackup::write(m_archivePath, m_rootFolder, m_files, [this](int, double fileDone, double totalDone) {
            m_fileBar->setValue(int(fileDone * 100));
            m_totalBar->setValue(int(totalDone * 100));
            // processEvents repaints the bars and lets the Abbrechen click reach its slot.
            // Returning false tells write to stop.
            QApplication::processEvents();
            return !m_cancelRequested;
        });
    m_packed = outcome.packed;
    // Cancel is tested before the error, so a stopped run closes the dialog without a warning.
    // m_packed still holds what was packed before the stop.
    if (m_cancelRequested) {
        reject();
        return;
    }
    // An archive with zero files counts as failed even without error text. The user is sent back
    // to the choice page to pick again.
    if (!outcome.error.isEmpty() || m_packed == 0) {
        m_messages.showWarning(QStringLiteral("Das Archiv ") + m_archivePath
                               + QStringLiteral(" konnte nicht geschrieben werden: ") + outcome.error);
        m_pages->setCurrentWidget(m_choicePage);
        return;
    }
    m_doneText->setText(QString::number(m_packed) + kDoneText);
    m_pages->setCurrentWidget(m_donePage);
}

} // namespace loftwing
