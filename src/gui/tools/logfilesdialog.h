#pragma once

#include "core/tools/logfiles.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidget;
class QTreeWidget;

namespace loftwing {

class Messages;

// "Verwaltung der Log Dateien": the log files of each project, the FTP protocols or the send
// lists, newest first; opens one (the dialog closes with OK and chosenFile() set), deletes the
// marked ones or all of every project. projectFolder turns a project name into its folder.
class LogFilesDialog : public QDialog
{
    Q_OBJECT
public:
    LogFilesDialog(Messages &messages, const QStringList &projects, const QString &currentProject,
                   std::function<QString(const QString &)> projectFolder, QWidget *parent = nullptr);

    QString chosenFile() const { return m_chosenFile; }
    logfiles::Kind kind() const { return m_kind; }
    void showKind(logfiles::Kind kind);
    void selectProject(const QString &name);
    // Double click, Enter, "In Editor laden".
    void chooseFile();
    // "Markierte löschen".
    void deleteMarked();
    // "Alle löschen".
    void deleteAll();

    QTreeWidget *logList() const { return m_logList; }
    QListWidget *projectList() const { return m_projectList; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refill();
    QString currentFolder() const;

    Messages &m_messages;
    QStringList m_projects;
    QString m_currentProject;
    std::function<QString(const QString &)> m_projectFolder;
    logfiles::Kind m_kind = logfiles::Kind::Protocol;
    QString m_chosenFile;
    bool m_opened = false;
    QListWidget *m_projectList = nullptr;
    QTreeWidget *m_logList = nullptr;
};

} // namespace loftwing
