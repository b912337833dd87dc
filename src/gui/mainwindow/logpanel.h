#pragma once

#include <QWidget>

class QListView;

namespace loftwing {

class LogBuffer;
class LogBufferModel;

// The log panel at the bottom of the main window: the session log as a read-only list in a
// fixed-pitch font. The vertical scroll bar shows only once the log holds more than three lines.
class LogPanel : public QWidget
{
    Q_OBJECT
public:
    LogPanel(LogBuffer &buffer, QWidget *parent = nullptr);

    QListView *view() const { return m_view; }

private:
    void updateScrollBar();

    LogBuffer &m_buffer;
    LogBufferModel *m_model = nullptr;
    QListView *m_view = nullptr;
};

} // namespace loftwing
