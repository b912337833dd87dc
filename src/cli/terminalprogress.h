#pragma once

#include "core/transfer/progressline.h"
#include "core/transfer/transferratemeter.h"

#include <QElapsedTimer>

#include <functional>
#include <optional>

namespace loftwing::cli {

// The progress line of a running transfer on standard error, while that is a terminal: one line
// redrawn in place ("\r", erase line) at most five times a second, erased before anything else
// is printed and when the transfer ends. The state comes from a source that is asked at each
// wait of the transfer; no state means nothing runs, and the line goes away.
class TerminalProgress
{
public:
    using Source = std::function<std::optional<ProgressLineState>()>;

    // Whether standard error can take the line: a terminal whose TERM is set and not "dumb".
    // On a pipe, in a file or under cron the output stays as it is without the line.
    static bool terminalWanted();

    explicit TerminalProgress(Source source);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress &) = delete;
    TerminalProgress &operator=(const TerminalProgress &) = delete;

    // Called between the waits: draws the line again when it is due.
    void poll();
    // Takes the line off the terminal; the next poll draws it again.
    void erase();

private:
    // The terminal's width: TIOCGWINSZ of standard error, else $COLUMNS, else 80.
    static int columns();
    void draw(const ProgressLineState &state);

    Source m_source;
    QElapsedTimer m_clock;
    qint64 m_lastDrawMs = -1;
    bool m_shown = false;
    bool m_drawing = false;
    TransferRateMeter m_rate;
};

} // namespace loftwing::cli
