#pragma once

#include "core/tools/icmpping.h"
#include "core/tools/traceroute.h"

#include <QDialog>
#include <QHostInfo>

#include <memory>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace loftwing {

class Messages;
class SettingsStore;

// "Ist mein Server erreichbar ?": looks up the address of a name and the name of an address,
// pings a host, and traces the route to it. The pings run on threads of their own; the window
// stays usable and refuses to close while a trace runs.
class ReachabilityDialog : public QDialog
{
    Q_OBJECT
public:
    ReachabilityDialog(SettingsStore &settings, Messages &messages, const QString &projectHost,
                       QWidget *parent = nullptr);

    enum Operation { LookUpAddress, Ping, Trace };
    QComboBox *addressBox() const { return m_address; }
    QComboBox *operationBox() const { return m_operation; }
    QLineEdit *ipEdit() const { return m_ipEdit; }
    QPlainTextEdit *results() const { return m_results; }
    bool isBusy() const { return m_busy; }

    // "Ausführen", "Abbruch", "Adresse abfragen".
    void run();
    void cancel();
    void lookUpName();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void rememberAddress(const QString &address);
    bool addressChosen() const;
    void lookUpAddress();
    void startPing();
    void trace();
    void onLookupDone(const QHostInfo &info);
    void showTrace();
    void setBusy(bool busy);

    SettingsStore &m_settings;
    Messages &m_messages;
    QComboBox *m_address = nullptr;
    QComboBox *m_operation = nullptr;
    QPushButton *m_runButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QLineEdit *m_ipEdit = nullptr;
    QPlainTextEdit *m_results = nullptr;
    PingRunner *m_pings = nullptr;
    std::unique_ptr<TraceRoute> m_trace;
    int m_lookupId = -1;
    bool m_busy = false;
    bool m_cancelled = false;
};

} // namespace loftwing
