#include "cli/terminalprogress.h"

#include "cli/output.h"

#include <QByteArray>

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace loftwing::cli {

namespace {

// Five redraws a second are enough to see it move and few enough to stay calm.
constexpr qint64 kRedrawIntervalMs = 200;
// Back to the line's start, and the line erased.
constexpr char kEraseLine[] = "\r\033[K";

void writeToTerminal(const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t result = ::write(STDERR_FILENO, bytes.constData() + written, size_t(bytes.size() - written));
        if (result <= 0)
            return;
        written += result;
    }
}

} // namespace

bool TerminalProgress::terminalWanted()
{
    const char *term = std::getenv("TERM");
    return ::isatty(STDERR_FILENO) == 1 && term && *term && std::strcmp(term, "dumb") != 0;
}

TerminalProgress::TerminalProgress(Source source) : m_source(std::move(source))
{
    m_clock.start();
    setBeforeOutput([this] { erase(); });
}

TerminalProgress::~TerminalProgress()
{
    setBeforeOutput({});
    erase();
}

int TerminalProgress::columns()
{
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    const int fromEnvironment = qEnvironmentVariableIntValue("COLUMNS");
    return fromEnvironment > 0 ? fromEnvironment : 80;
}

void TerminalProgress::poll()
{
    const std::optional<ProgressLineState> state = m_source ? m_source() : std::nullopt;
    if (!state) {
        erase();
        m_rate.reset();
        m_lastDrawMs = -1;
        return;
    }
    const qint64 now = m_clock.elapsed();
    if (m_lastDrawMs >= 0 && now - m_lastDrawMs < kRedrawIntervalMs)
        return;
    m_lastDrawMs = now;
    m_rate.addReading(now, state->bytesDone);
    ProgressLineState shown = *state;
    shown.bytesPerSecond = m_rate.bytesPerSecond();
    draw(shown);
}

void TerminalProgress::draw(const ProgressLineState &state)
{
    // What the program printed before goes out first, so that the line comes after it. Asking
    // for the streams would erase the line; it is drawn over in place instead. Text printed
    // since it was drawn has erased it already.
    m_drawing = true;
    out().flush();
    err().flush();
    m_drawing = false;
    writeToTerminal(kEraseLine + progressline::text(state, columns()).toUtf8());
    m_shown = true;
}

void TerminalProgress::erase()
{
    if (!m_shown || m_drawing)
        return;
    m_shown = false;
    writeToTerminal(kEraseLine);
}

} // namespace loftwing::cli
