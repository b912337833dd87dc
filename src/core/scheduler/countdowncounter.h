#pragma once

#include <QString>

namespace loftwing {

// The count of the countdown before an automatic run or before the program closes: it starts at
// the given seconds and steps down once a second; the step that finds one second or less left
// ends it with "go on". With 0 seconds it ends at the first step.
class CountdownCounter
{
public:
    explicit CountdownCounter(int seconds) : m_maximum(seconds), m_position(seconds), m_shown(seconds) {}

    int maximum() const { return m_maximum; }
    // The progress bar's position.
    int position() const { return m_position; }
    // "Warte noch " + the seconds shown + " Sekunden".
    QString labelText() const
    {
        return QStringLiteral("Warte noch ") + QString::number(m_shown) + QStringLiteral(" Sekunden");
    }

    // One second has passed. True when the countdown has run out.
    bool tick()
    {
        m_shown = m_position - 1;
        if (m_position <= 1)
            return true;
        m_position = m_shown;
        return false;
    }

private:
    int m_maximum;
    int m_position;
    int m_shown;
};

} // namespace loftwing
