#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace loftwing {

class Messages;

// "Datensicherungs Tool Loftwing": packs every file of the file list into a zip archive the user
// chooses. Three pages: the choice, the progress (with "Abbrechen"), and "Fertig" with the count.
class HomepageBackupDialog : public QDialog
{
    Q_OBJECT
public:
    // files: root-relative paths in list order.
    HomepageBackupDialog(Messages &messages, const QString &projectName, const QString &rootFolder,
                         const QStringList &files, const QString &backupFolder, QWidget *parent = nullptr);

    // Asks for the archive's name; the window shows a save dialog, tests answer themselves.
    std::function<QString(const QString &proposed)> chooseArchive;

    // "Alle Dateien der Dateiliste sichern".
    void backUpFiles();
    int packedCount() const { return m_packed; }
    QString archivePath() const { return m_archivePath; }
    QWidget *currentPage() const;
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QWidget *buildChoicePage();
    QWidget *buildProgressPage();
    QWidget *buildDonePage();
    QString askForArchive(const QString &proposed);

    Messages &m_messages;
    QString m_projectName;
    QString m_rootFolder;
    QStringList m_files;
    QString m_backupFolder;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_choicePage = nullptr;
    QWidget *m_progressPage = nullptr;
    QWidget *m_donePage = nullptr;
    QRadioButton *m_zipChoice = nullptr;
    QRadioButton *m_selfExtractingChoice = nullptr;
    QLabel *m_totalLabel = nullptr;
    QProgressBar *m_totalBar = nullptr;
    QProgressBar *m_fileBar = nullptr;
    QPushButton *m_cancel = nullptr;
    QLabel *m_doneText = nullptr;
    bool m_cancelRequested = false;
    int m_packed = 0;
    QString m_archivePath;
};

} // namespace loftwing
