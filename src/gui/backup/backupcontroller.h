#pragma once

#include <QObject>

class QWidget;

namespace loftwing {

class MainActions;
class Messages;
class Workspace;

// The menu "Datensicherung": the configuration backup and its restore, and the zip of the
// site's files. After a restore the program must start again at once, without its closing
// steps, so that nothing in memory is written over the restored data: restartRequested.
class BackupController : public QObject
{
    Q_OBJECT
public:
    BackupController(Workspace &workspace, Messages &messages, MainActions &actions, QWidget &window);

    // "Speichern der Konfiguration und aller Projekte"; interactive shows the result.
    void backUpConfiguration(bool interactive = true);
    // "Wiederherstellen der Konfiguration und aller Projekte".
    void restoreConfiguration();
    // "WinZip aller Dateien der Dateiliste erstellen ...".
    void backUpSiteFiles();

signals:
    void restartRequested();

private:
    Workspace &m_workspace;
    Messages &m_messages;
    QWidget &m_window;
};

} // namespace loftwing
