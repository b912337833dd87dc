#pragma once

#include "core/tools/traceroute.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

namespace loftwing {

// One ICMP echo request to an IPv4 host with the given time-to-live, waiting at most timeoutMs.
// A router whose time-to-live ran out counts as a reply from that router (the trace's hop).
// Uses an unprivileged ICMP datagram socket, or a raw socket when that is refused (as root);
// where neither is allowed the reply says so in German. Blocks: run it off the window's thread.
// stop, when set, ends the wait early (the reply then fails).
PingReply pingHost(const QString &host, int timeoutMs, int timeToLive, bool lookUpName,
                   const std::atomic_bool *stop = nullptr);

// Runs pings on threads of their own and reports each on the thread that owns this object.
class PingRunner : public QObject
{
    Q_OBJECT
public:
    explicit PingRunner(QObject *parent = nullptr);
    ~PingRunner() override;

    void start(int id, const QString &host, int timeoutMs, int timeToLive, bool lookUpName);
    // Asks every running ping to end now; their replies are not reported.
    void stopAll();
    int running() const { return m_running; }

signals:
    void finished(int id, const loftwing::PingReply &reply);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    int m_running = 0;
};

} // namespace loftwing
