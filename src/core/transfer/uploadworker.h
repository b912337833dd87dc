#pragma once

#include "core/transfer/extraconnectionworker.h"
#include "core/transfer/uploadorder.h"

#include <memory>

namespace loftwing {

class AtomicUpload;

// One extra connection of a parallel upload: once logged in, it sends the files it is handed,
// one after the other, each with blocking requests; besides the stop flag it shares the band
// limit (thread-safe) with the user-interface thread. A connection that breaks is logged in
// again before the next file; one that cannot log in hands its files back.
class UploadWorker : public ExtraConnectionWorker
{
    Q_OBJECT
public:
    // number is the connection's number in the log (2 and up); stop ends every request at once;
    // news is released after every signal, so that the pool can wait for it.
    UploadWorker(int number, ExtraConnectionSetup setup, const AbortFlag &stop, QSemaphore &news);
    ~UploadWorker() override;

    // On the worker's thread: sends one file; reports orderFinished.
    void send(const UploadOrder &order);
    void finish() override;

signals:
    void orderFinished(int number, loftwing::UploadOutcome outcome);
    void bytesMoved(qint64 bytes);

private:
    void prepareLogIn(ExtraConnection &connection) override;
    void loginDone(bool loggedIn) override;
    bool sendSteps(const UploadOrder &order, UploadOutcome &outcome);

    std::unique_ptr<AtomicUpload> m_upload; // sends each file over the connection's server
    bool m_retired = false; // could not log in (again): every further order is handed back
};

} // namespace loftwing
