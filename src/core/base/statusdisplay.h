#pragma once

#include <QString>

namespace loftwing {

// Where an operation shows how it goes: the text of the status line and the progress bar.
class StatusDisplay
{
public:
    virtual ~StatusDisplay() = default;

    // Shows a text in the status line and, when toLog is set, writes it to the log as a hint.
    virtual void showStatus(const QString &text, bool toLog = false) = 0;
    // The progress of the running batch or check, 0 to 100; percentVisible shows the number.
    virtual void setProgress(int percent, bool percentVisible = true) = 0;
};

} // namespace loftwing
