/*
 * Writes a crash report when the process dies from a fatal signal or an uncaught exception.
 * install stores the report path in a fixed buffer, sets one handler for each listed signal and
 * sets the terminate handler. Each handler appends a time-stamped line and a backtrace to the
 * report file, then lets the default action end the process. Nothing is written until install has
 * set a path.
 */
#include "platform/crashreport.h"

#include "core/base/privatefiles.h"

#include <QFile>

#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace loftwing::crashreport {

namespace {

// Prepared before any crash: a signal handler may not allocate.
char g_reportPath[4096] = {};

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void writeText(int fd, const char *text)
{
    // Loops because write may take fewer bytes than asked; a failed or zero write gives up on the
    // rest.
    size_t length = std::strlen(text);
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

void writeReport(const char *what)
{
    if (g_reportPath[0] == '\0')
        return;
    // Opened anew for each report and appended to, so earlier reports stay in the file.
    const int fd = ::open(g_reportPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, privatefiles::kFileMode);
    if (fd < 0)
        return;
    // The report names files and folders: one left readable by an earlier version is narrowed.
    ::fchmod(fd, privatefiles::kFileMode);
    // The stamp becomes "[" plus the formatted time plus "] "; the size passed to strftime leaves
    // room for those two characters and the terminator. If localtime_r fails it stays "[] ".
    char stamp[64] = "[";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local))
        std::strftime(stamp + 1, sizeof stamp - 3, "%d.%m.%Y %H:%M:%S", &local);
    std::strcat(stamp, "] ");
    writeText(fd, stamp);
    writeText(fd, what);
    writeText(fd, "\n");
    void *frames[64];
    // At most 64 frames; backtrace_symbols_fd writes the symbols straight to the descriptor.
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, fd);
    writeText(fd, "\n");
    ::close(fd);
}

const char *signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGSEGV: return "Programmabbruch: Speicherzugriffsfehler (SIGSEGV)";
    case SIGBUS: return "Programmabbruch: Busfehler (SIGBUS)";
    case SIGFPE: return "Programmabbruch: Rechenfehler (SIGFPE)";
    case SIGILL: return "Programmabbruch: ungültiger Befehl (SIGILL)";
    case SIGABRT: return "Programmabbruch: abgebrochen (SIGABRT)";
    default: return "Programmabbruch durch ein Signal";
    }
}

void onFatalSignal(int signalNumber)
{
    writeReport(signalName(signalNumber));
    // With the default action back, raising the signal again ends the process with that same
    // signal.
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

void onTerminate()
{
    // Reported here and not again by the SIGABRT that abort() raises.
    std::signal(SIGABRT, SIG_DFL);
    const char *what = "Programmabbruch: unbehandelte Ausnahme";
    // Without a current exception, or with one not derived from std::exception, the generic text
    // is kept.
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception &exception) {
            // Static so that the text outlives the catch block; a longer message is cut to the
            // buffer size.
            static char text[1024];
            std::snprintf(text, sizeof text, "Programmabbruch: unbehandelte Ausnahme: %s", exception.what());
            what = text;
        } catch (...) {
        }
    }
    writeReport(what);
    std::abort();
}

} // namespace

void install(const QString &reportFile)
{
    const QByteArray path = QFile::encodeName(reportFile);
    // A longer path is cut; the last byte of the buffer is never written here and stays zero, so
    // the path stays terminated.
    std::strncpy(g_reportPath, path.constData(), sizeof g_reportPath - 1);
    for (const int signalNumber : kFatalSignals)
        std::signal(signalNumber, onFatalSignal);
    std::set_terminate(onTerminate);
}

} // namespace loftwing::crashreport
