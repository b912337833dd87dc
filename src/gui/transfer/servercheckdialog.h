#pragma once

#include "core/transfer/serververifier.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace loftwing {

// Shows what "Server prüfen" found, one row per finding (Befund, Datei auf dem Server, lokale
// und Server-Größe, Datum auf dem Server), with a summary. "Zum Senden markieren" is offered
// when there is something a run can repair.
class ServerCheckDialog : public QDialog
{
    Q_OBJECT

public:
    ServerCheckDialog(const ServerCheck &check, QWidget *parent = nullptr);

    // True after "Zum Senden markieren" closed the dialog.
    bool markChosen() const { return m_markChosen; }

    // The summary line: how many of each kind, how much was compared.
    static QString summaryText(const ServerCheck &check);

private:
    QTreeWidget *m_findings = nullptr;
    bool m_markChosen = false;
};

} // namespace loftwing
