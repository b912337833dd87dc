#include "gui/mainwindow/logpanel.h"

#include "core/base/logbuffer.h"
#include "gui/mainwindow/logbuffermodel.h"

#include <QFontDatabase>
#include <QListView>
#include <QVBoxLayout>

namespace loftwing {

namespace {

// Leaving the log clears its selection.
class LogListView : public QListView
{
public:
    using QListView::QListView;

protected:
    void focusOutEvent(QFocusEvent *event) override
    {
        QListView::focusOutEvent(event);
        clearSelection();
    }
};

} // namespace

LogPanel::LogPanel(LogBuffer &buffer, QWidget *parent) : QWidget(parent), m_buffer(buffer)
{
    setObjectName(QStringLiteral("SplitterLogBuffer"));
    m_model = new LogBufferModel(buffer, this);
    m_view = new LogListView(this);
    m_view->setObjectName(QStringLiteral("ListView1"));
    m_view->setModel(m_model);
    m_view->setUniformItemSizes(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setTextElideMode(Qt::ElideRight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    connect(&buffer, &LogBuffer::linesAppended, this, [this] {
        updateScrollBar();
        m_view->scrollToBottom();
    });
    connect(&buffer, &LogBuffer::cleared, this, &LogPanel::updateScrollBar);
    updateScrollBar();
}

void LogPanel::updateScrollBar()
{
    m_view->setVerticalScrollBarPolicy(m_buffer.count() > 3 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

} // namespace loftwing
