#include "gui/transfer/servercheckdialog.h"

#include "core/base/textforms.h"
#include "core/ftp/ftpreplyparser.h"
#include "core/ftp/listingparser.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace loftwing {

namespace {

QString sizeText(qint64 size)
{
    return size >= 0 ? textforms::sizeText(quint64(size)) : QString();
}

} // namespace

QString ServerCheckDialog::summaryText(const ServerCheck &check)
{
    using Kind = VerificationFinding::Kind;
    const VerificationReport &report = check.report;
    QString text = QStringLiteral("%1 fehlen, %2 andere Größe, %3 auf dem Server geändert, %4 unbekannt; "
                                  "%5 Dateien der Liste geprüft, %6 Dateien auf dem Server")
                       .arg(report.count(Kind::Missing))
                       .arg(report.count(Kind::SizeDiffers))
                       .arg(report.count(Kind::ChangedOnServer))
                       .arg(report.count(Kind::Unknown))
                       .arg(report.comparedEntries)
                       .arg(report.serverFiles);
    if (!check.tree.skippedFolders.isEmpty())
        text += QStringLiteral(", %1 Ordner übergangen").arg(check.tree.skippedFolders.size());
    if (!check.tree.complete)
        text += QStringLiteral(", nicht vollständig");
    return text;
}

ServerCheckDialog::ServerCheckDialog(const ServerCheck &check, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Server prüfen"));
    setObjectName(QStringLiteral("ServerCheckDialog"));
    auto *layout = new QVBoxLayout(this);

    auto *summary = new QLabel(summaryText(check), this);
    summary->setObjectName(QStringLiteral("summary"));
    summary->setWordWrap(true);
    layout->addWidget(summary);

    m_findings = new QTreeWidget(this);
    m_findings->setObjectName(QStringLiteral("findings"));
    m_findings->setRootIsDecorated(false);
    m_findings->setHeaderLabels({QStringLiteral("Befund"), QStringLiteral("Datei auf dem Server"), QStringLiteral("Lokal"),
                                 QStringLiteral("Server"), QStringLiteral("Datum auf dem Server")});
    bool repairable = false;
    for (const VerificationFinding &finding : check.report.findings) {
        auto *item = new QTreeWidgetItem(m_findings);
        item->setText(0, findingWord(finding.kind));
        item->setText(1, ftp::escapeControlCharacters(finding.serverPath));
        item->setText(2, sizeText(finding.localSize));
        item->setText(3, sizeText(finding.serverSize));
        item->setText(4, ftp::isoDateText(finding.serverDate));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        repairable = repairable || finding.kind != VerificationFinding::Kind::Unknown;
    }
    m_findings->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    for (int column : {0, 2, 3, 4})
        m_findings->resizeColumnToContents(column);
    layout->addWidget(m_findings, 1);

    auto *buttons = new QDialogButtonBox(this);
    if (repairable) {
        QPushButton *mark = buttons->addButton(QStringLiteral("Zum Senden markieren"), QDialogButtonBox::AcceptRole);
        mark->setObjectName(QStringLiteral("mark"));
        mark->setToolTip(QStringLiteral("Fehlende und abweichende Dateien werden beim nächsten Upload gesendet"));
        connect(mark, &QPushButton::clicked, this, [this] { m_markChosen = true; });
    }
    QPushButton *close = buttons->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("close"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(760, 420);
}

} // namespace loftwing
