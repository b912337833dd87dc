#pragma once

#include "core/transfer/extraconnection.h"
#include "core/transfer/uploadorder.h"

#include <QObject>

#include <functional>
#include <memory>

class QSemaphore;

namespace loftwing {

class AbortFlag;
class AtomicUpload;

// One extra connection of a parallel upload. It lives on a thread of its own, where it makes
// its own ExtraConnection, logs in and sends the files it is handed, one after the other, each with
// blocking requests; it shares nothing with the user-interface thread but the stop flag and the
// band limit (both thread-safe) and reports everything through queued signals. A connection
// that breaks is logged in again before the next file; one that cannot log in hands its files
// back.
class UploadWorker : public QObject
{
    Q_OBJECT
public:
    // number is the connection's number in the log (2 and up); stop ends every request at once;
    // news is released after every signal, so that the pool can wait for it.
    UploadWorker(int number, ExtraConnectionSetup setup, const AbortFlag &stop, QSemaphore &news);
    ~UploadWorker() override;

    int number() const { return m_number; }

    // On the worker's thread: makes the engine and logs in; reports loginFinished.
    void start();
    // On the worker's thread: sends one file; reports orderFinished.
    void send(const UploadOrder &order);
    // On the worker's thread: QUIT after a normal end, a dropped connection after a stop; the
    // engine goes away on the thread that made it.
    void finish();

signals:
    void loginFinished(int number, bool loggedIn);
    void orderFinished(int number, loftwing::UploadOutcome outcome);
    // A log line of this connection, untagged.
    void lineWritten(int number, const QString &line);
    void bytesMoved(qint64 bytes);

private:
    bool sendSteps(const UploadOrder &order, UploadOutcome &outcome);
    void report(const std::function<void()> &emitSignal);

    int m_number;
    ExtraConnectionSetup m_setup;
    const AbortFlag &m_stop;
    QSemaphore &m_news;
    std::unique_ptr<ExtraConnection> m_connection;
    std::unique_ptr<AtomicUpload> m_upload; // sends each file over the connection's server
    bool m_retired = false; // could not log in (again): every further order is handed back
};

} // namespace loftwing
