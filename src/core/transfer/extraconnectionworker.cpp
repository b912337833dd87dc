#include "core/transfer/extraconnectionworker.h"

#include <QSemaphore>

namespace loftwing {

ExtraConnectionWorker::ExtraConnectionWorker(int number, ExtraConnectionSetup setup, const AbortFlag &stop,
                                             QSemaphore &news)
    : m_number(number), m_setup(std::move(setup)), m_stop(stop), m_news(news)
{
}

ExtraConnectionWorker::~ExtraConnectionWorker() = default;

void ExtraConnectionWorker::report(const std::function<void()> &emitSignal)
{
    emitSignal();
    m_news.release();
}

void ExtraConnectionWorker::writeLine(const QString &line)
{
    report([&] { emit lineWritten(m_number, line); });
}

void ExtraConnectionWorker::start()
{
    m_connection = std::make_unique<ExtraConnection>(m_setup, m_stop);
    connect(m_connection.get(), &ExtraConnection::lineWritten, this, &ExtraConnectionWorker::writeLine);
    prepareLogIn(*m_connection);
    const bool loggedIn = m_connection->logIn();
    loginDone(loggedIn);
    report([&] { emit loginFinished(m_number, loggedIn); });
}

void ExtraConnectionWorker::finish()
{
    closeConnection();
}

void ExtraConnectionWorker::closeConnection()
{
    if (m_connection)
        m_connection->close();
    m_connection.reset();
}

} // namespace loftwing
