#pragma once

#include "core/transfer/uploadorder.h"

#include <QObject>

#include <functional>
#include <memory>

class QSemaphore;

namespace loftwing {

namespace ftp {
class FtpClient;
}

class AbortFlag;
class AtomicUpload;

class RemoteEngine;
class RemoteServer;

// One extra connection of a parallel upload. It lives on a thread of its own, where it makes
// its own engine (FTP or SFTP, as the main connection), logs in and sends the files it is handed, one after the other, each with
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
    UploadWorker(int number, UploadConnectionSetup setup, const AbortFlag &stop, QSemaphore &news);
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
    bool logIn();
    bool logInSteps();
    bool sendSteps(const UploadOrder &order, UploadOutcome &outcome);
    void report(const std::function<void()> &emitSignal);
    // The engine of the setup's protocol and the server over it.
    void makeEngine();

    int m_number;
    UploadConnectionSetup m_setup;
    const AbortFlag &m_stop;
    QSemaphore &m_news;
    std::unique_ptr<RemoteEngine> m_engine;
    std::unique_ptr<RemoteServer> m_server; // the requests of the upload, over m_engine
    ftp::FtpClient *m_ftpClient = nullptr;   // m_engine when it speaks FTP
    std::unique_ptr<AtomicUpload> m_upload;  // sends each file over m_server
    bool m_retired = false; // could not log in (again): every further order is handed back
    bool m_quiet = false;   // lines of requests nobody needs (FEAT) stay out of the log
    bool m_loggingIn = false;
};

} // namespace loftwing
