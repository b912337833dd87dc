/*
 * Runs three network checks on an address typed or picked from a remembered list: a DNS lookup
 * (also backwards from the IP field), a single ping and a traceroute. Lookups go through QHostInfo
 * and report to onLookupDone; pings go through the PingRunner, whose finished signal is routed by
 * id: 0 for the single ping, -1 for the trace's first ping and the hop number for hop pings. The
 * trace runs inside run() itself and spins the event loop with waitUntil, so replies, the cancel
 * button and repaints keep working meanwhile. m_busy and m_cancelled link that loop with cancel,
 * close and reject.
 */
#include "gui/tools/reachabilitydialog.h"

#include "core/base/messages.h"
#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/ftp/errortexts.h"
#include "gui/widgets/helpfile.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QShortcut>

namespace loftwing {

namespace {

// Remembered addresses sit under this settings key, one value per address, named by its index.
const QString kAddressKey = settingskeys::Base + QStringLiteral("\\MRUdns");
// At most this many addresses are kept.
constexpr int kRemembered = 10;
constexpr int kAddressLength = 120;
constexpr int kPingTimeoutMs = 4000;
// Hop pings are started at least this far apart, unless all earlier ones have already answered.
constexpr int kHopSpacingMs = 500;
constexpr int kOutstandingHops = 6;
// Upper limit for each wait in the trace, both per hop and for the last replies.
constexpr int kFinalWaitMs = 30000;
constexpr int kFirstPingWaitMs = 5000;

// Lets the window work while waiting, until done() or the time is up.
template <typename Done> void waitUntil(Done done, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    // Each pass handles events for at most 50 ms, so done() is checked again at least that often
    // and the time limit can be passed by about one pass.
    while (!done() && clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

} // namespace

ReachabilityDialog::ReachabilityDialog(SettingsStore &settings, Messages &messages, const QString &projectHost,
                                       QWidget *parent)
    : QDialog(parent), m_settings(settings), m_messages(messages), m_pings(new PingRunner(this))
{
    setObjectName(QStringLiteral("DNSTest"));
    setWindowTitle(QStringLiteral("   Tool [ dns, ping, traceroute]"));

    auto *hint = new QLabel(QStringLiteral("Stellen Sie zuerst eine Verbindung ins Internet her, indem Sie Ihren "
                                           "Browser starten und eine Internetseite aufrufen."),
                            this);
    hint->setWordWrap(true);
    auto *browser = new QPushButton(QStringLiteral("Browser starten"), this);
    browser->setObjectName(QStringLiteral("browserButton"));
    // The web site set in the settings, else the project's server as a web address.
    QString webSite = settings.readString(settingskeys::Base, QStringLiteral("Webseite"));
    if (webSite.isEmpty() && !projectHost.trimmed().isEmpty())
        webSite = QStringLiteral("https://") + projectHost.trimmed();
    browser->setEnabled(!webSite.isEmpty());
    connect(browser, &QPushButton::clicked, this, [webSite] { QDesktopServices::openUrl(QUrl(webSite)); });

    m_address = new QComboBox(this);
    m_address->setEditable(true);
    // NoInsert keeps typed text out of the list; addresses get in only through rememberAddress, on
    // Enter or from the project host.
    m_address->setInsertPolicy(QComboBox::NoInsert);
    m_address->lineEdit()->setMaxLength(kAddressLength);
    QStringList remembered;
    for (const QString &name : settings.valueNames(kAddressKey))
        remembered.append(settings.readString(kAddressKey, name));
    // Empty values are dropped so the list shows no blank entry.
    remembered.removeAll(QString());
    remembered.sort(Qt::CaseInsensitive);
    m_address->addItems(remembered);
    connect(m_address->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { rememberAddress(m_address->currentText().trimmed()); });
    // The project's host is remembered, saved and selected, so its server is ready to test.
    if (!projectHost.isEmpty()) {
        rememberAddress(projectHost);
        m_address->setCurrentIndex(m_address->findText(projectHost));
    }

    m_operation = new QComboBox(this);
    m_operation->addItems({QStringLiteral("IP abfragen"), QStringLiteral("Ping"), QStringLiteral("Traceroute")});
    // The enum values that run() switches on must follow the order of the three items just added.
    m_operation->setCurrentIndex(Trace);
    m_runButton = new QPushButton(QStringLiteral("Ausführen"), this);
    m_cancelButton = new QPushButton(QStringLiteral("Abbruch"), this);
    m_cancelButton->setEnabled(false);
    connect(m_runButton, &QPushButton::clicked, this, &ReachabilityDialog::run);
    connect(m_cancelButton, &QPushButton::clicked, this, &ReachabilityDialog::cancel);

    m_ipEdit = new QLineEdit(this);
    m_ipEdit->setToolTip(QStringLiteral("Hier die IP angeben"));
    auto *ipLookup = new QPushButton(QStringLiteral("Adresse abfragen"), this);
    connect(ipLookup, &QPushButton::clicked, this, &ReachabilityDialog::lookUpName);

    m_results = new QPlainTextEdit(this);
    m_results->setReadOnly(true);
    m_results->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto *layout = new QGridLayout(this);
    layout->addWidget(hint, 0, 0, 1, 3);
    layout->addWidget(browser, 0, 3);
    layout->addWidget(new QLabel(QStringLiteral("Adresse eingeben (z.B. ftp.example.org)"), this), 1, 0, 1, 4);
    layout->addWidget(m_address, 2, 0, 1, 2);
    layout->addWidget(m_operation, 2, 2);
    layout->addWidget(m_runButton, 2, 3);
    layout->addWidget(new QLabel(QStringLiteral("IP eingeben"), this), 3, 0);
    layout->addWidget(m_ipEdit, 3, 1);
    layout->addWidget(ipLookup, 3, 2);
    layout->addWidget(m_cancelButton, 3, 3);
    layout->addWidget(m_results, 4, 0, 1, 4);
    layout->setRowStretch(4, 1);
    resize(640, 480);
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this,
            [this] { openHelpTopic(m_messages, QLatin1String(helptopic::kTroubleshooting)); });

    connect(m_pings, &PingRunner::finished, this, [this](int id, const PingReply &reply) {
        // After a cancel, replies still arriving are dropped.
        if (m_cancelled)
            return;
        if (id == 0) { // a single ping
            // The host shown is the combo box text when the reply comes, not when the ping was
            // started.
            const QString host = m_address->currentText().trimmed();
            m_results->appendPlainText(reply.success ? QStringLiteral("%1, empfange %2 Bytes von %3 in %4ms")
                                                           .arg(host)
                                                           .arg(reply.dataSize)
                                                           .arg(reply.replyAddress)
                                                           .arg(reply.roundTripMs)
                                                     : QStringLiteral("%1, %2").arg(host, reply.error));
            return;
        }
        if (!m_trace)
            return;
        // A negative id is the first ping that finds the target; other ids are hop numbers; the
        // whole trace text is rebuilt after each reply.
        if (id < 0)
            m_trace->firstReply(reply);
        else
            m_trace->hopReply(id, reply);
        showTrace();
    });
}

void ReachabilityDialog::rememberAddress(const QString &address)
{
    if (address.isEmpty())
        return;
    // Only a new address changes the list and the settings: with 10 remembered, the new one plus
    // the first nine entries in the current sorted order are kept, so the last one drops off.
    if (m_address->findText(address) < 0) {
        QStringList addresses{address};
        for (int row = 0; row < m_address->count() && addresses.size() < kRemembered; ++row)
            addresses.append(m_address->itemText(row));
        addresses.sort(Qt::CaseInsensitive);
        m_address->clear();
        m_address->addItems(addresses);
        // The key is deleted and written anew, so the values numbered 0 to n-1 match the new list
        // and no old entries are left.
        m_settings.deleteKey(kAddressKey);
        for (int row = 0; row < addresses.size(); ++row)
            m_settings.writeString(kAddressKey, QString::number(row), addresses.at(row));
    }
    // The address is selected whether it was new or already listed.
    m_address->setCurrentIndex(m_address->findText(address));
}

bool ReachabilityDialog::addressChosen() const
{
    // findText matches exactly and with case, so a typed address that is not in the list makes
    // ping and trace do nothing until Enter remembers it.
    return m_address->findText(m_address->currentText()) >= 0;
}

void ReachabilityDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_cancelButton->setEnabled(busy);
    m_runButton->setEnabled(!busy);
    // Override cursors stack, so each setBusy(true) must be matched by one setBusy(false), as
    // run() does around trace().
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void ReachabilityDialog::run()
{
    // A new run is refused while a trace runs, while a lookup is pending, or with an empty
    // address.
    if (m_busy || m_lookupId >= 0 || m_address->currentText().trimmed().isEmpty())
        return;
    m_cancelled = false;
    switch (m_operation->currentIndex()) {
    case LookUpAddress:
        lookUpAddress();
        break;
    case Ping:
        startPing();
        break;
    // trace() returns only when the trace is over; lookups and pings return at once and report
    // through their handlers.
    default:
        setBusy(true);
        trace();
        setBusy(false);
        break;
    }
}

void ReachabilityDialog::cancel()
{
    if (m_lookupId >= 0) {
        // The id is reset here so run() accepts a new request.
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    // The flag is read by the trace's wait loops and by the ping handler; only the next run()
    // clears it.
    m_cancelled = true;
    m_cancelButton->setEnabled(false);
}

void ReachabilityDialog::lookUpAddress()
{
    m_results->setPlainText(QStringLiteral("Warte auf DNS..."));
    // The id is kept until onLookupDone or cancel clears it, and blocks further runs meanwhile.
    m_lookupId = QHostInfo::lookupHost(m_address->currentText().trimmed(), this, &ReachabilityDialog::onLookupDone);
}

void ReachabilityDialog::lookUpName()
{
    if (m_ipEdit->text().trimmed().isEmpty() || QHostAddress(m_ipEdit->text().trimmed()).isNull()) {
        m_messages.showInformation(QStringLiteral("Fehlerhafte IP angegeben"));
        return;
    }
    m_results->setPlainText(QStringLiteral("Warte auf DNS..."));
    m_lookupId = QHostInfo::lookupHost(m_ipEdit->text().trimmed(), this, &ReachabilityDialog::onLookupDone);
}

void ReachabilityDialog::onLookupDone(const QHostInfo &info)
{
    m_lookupId = -1;
    if (info.error() != QHostInfo::NoError) {
        // The system's own words follow where the name was not simply unknown.
        const int code = ftp::winsockError(info.error());
        m_results->appendPlainText(ftp::errorText(code, false)
                                   + (code == 11001 ? QString() : QStringLiteral(" (") + info.errorString() + u')'));
        return;
    }
    m_results->clear();
    // A name gives its addresses, an address its name.
    QStringList found;
    if (QHostAddress(info.hostName()).isNull() || info.addresses().isEmpty()) {
        found.append(info.hostName());
    } else {
        for (const QHostAddress &address : info.addresses())
            found.append(address.toString());
    }
    m_results->setPlainText(found.join(u'\n'));
    const QString first = found.value(0);
    m_ipEdit->setText(!first.isEmpty() && first.at(0) >= u'1' && first.at(0) <= u'9' ? first : QString());
}

void ReachabilityDialog::startPing()
{
    if (!addressChosen())
        return;
    m_results->clear();
    // The single ping uses id 0, which the finished handler shows as one line.
    m_pings->start(0, m_address->currentText().trimmed(), kPingTimeoutMs, TraceRoute::kMaximumHops, false);
}

void ReachabilityDialog::trace()
{
    if (!addressChosen())
        return;
    const QString typed = m_address->currentText();
    // A new TraceRoute replaces the previous one for each run.
    m_trace = std::make_unique<TraceRoute>(typed);
    showTrace();
    // The first ping, id -1, finds the target's address; up to kFirstPingWaitMs is waited for it.
    m_pings->start(-1, TraceRoute::targetHostFor(typed), kPingTimeoutMs, TraceRoute::kMaximumHops, false);
    waitUntil([this] { return m_pings->running() == 0 || m_cancelled; }, kFirstPingWaitMs);
    // If no address is known after that wait, no hop pings are sent and only the lines so far are
    // shown.
    if (!m_trace->targetAddress().isEmpty()) {
        for (int hop = 1; hop <= TraceRoute::kMaximumHops && !m_cancelled && !m_trace->stopped(); ++hop) {
            // The hop number goes both as the id and in the place where the single ping passes the
            // hop maximum.
            m_pings->start(hop, m_trace->targetAddress(), kPingTimeoutMs, hop, true);
            QElapsedTimer spacing;
            spacing.start();
            waitUntil(
                [this, &spacing] {
                    // The next hop is sent once all pings have answered, or once 500 ms have
                    // passed and fewer than six are outstanding; with six still outstanding after
                    // 500 ms it keeps waiting, up to 30 s.
                    return m_cancelled || m_pings->running() == 0
                        || (spacing.elapsed() >= kHopSpacingMs && m_pings->running() < kOutstandingHops);
                },
                kFinalWaitMs);
        }
        waitUntil([this] { return m_cancelled || m_pings->running() == 0; }, kFinalWaitMs);
        // Pings still running after the last wait are stopped before finish() closes the trace,
        // with the cancel flag passed on.
        m_pings->stopAll();
        m_trace->finish(m_cancelled);
    }
    showTrace();
}

void ReachabilityDialog::showTrace()
{
    if (m_trace)
        m_results->setPlainText(m_trace->lines().join(u'\n'));
}

void ReachabilityDialog::closeEvent(QCloseEvent *event)
{
    m_cancelled = true;
    // While a trace runs the window stays open; the flag makes trace() end, and a later close goes
    // through.
    if (m_busy)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void ReachabilityDialog::reject()
{
    m_cancelled = true;
    // Escape or reject during a trace only cancels it; the dialog stays open until the trace has
    // ended.
    if (!m_busy)
        QDialog::reject();
}

} // namespace loftwing
