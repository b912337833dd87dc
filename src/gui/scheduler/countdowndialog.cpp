#include "gui/scheduler/countdowndialog.h"

#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/base/windowplacement.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace loftwing {

namespace {

const QString kPlacementKey = settingskeys::Base + QStringLiteral("\\Warten");
constexpr QSize kDesignedSize{320, 130};

} // namespace

CountdownDialog::CountdownDialog(SettingsStore &store, const QString &buttonCaption, int seconds, QWidget *parent,
                 std::chrono::milliseconds secondLength)
    : QDialog(parent), m_store(store), m_counter(seconds)
{
    setObjectName(QStringLiteral("Warten"));
    setWindowTitle(QStringLiteral("Loftwing Autoprojekt"));
    resize(kDesignedSize);

    m_label = new QLabel(m_counter.labelText(), this);
    m_label->setObjectName(QStringLiteral("countdownLabel"));
    m_label->setAlignment(Qt::AlignCenter);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setTextVisible(false);
    m_progress->setRange(0, m_counter.maximum());
    m_progress->setValue(m_counter.position());
    m_button = new QPushButton(buttonCaption, this);
    m_button->setObjectName(QStringLiteral("countdownButton"));
    connect(m_button, &QPushButton::clicked, this, &CountdownDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_progress);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);

    m_timer.setInterval(static_cast<int>(secondLength.count()));
    connect(&m_timer, &QTimer::timeout, this, &CountdownDialog::onTick);
    restorePlacement();
}

bool CountdownDialog::countDown(SettingsStore &store, QWidget *owner, const QString &buttonCaption, int seconds)
{
    CountdownDialog dialog(store, buttonCaption, seconds, owner);
    return dialog.exec() == QDialog::Accepted;
}

void CountdownDialog::restorePlacement()
{
    if (!m_store.keyExists(kPlacementKey))
        return;
    const WindowPlacement placement = WindowPlacement::read(m_store, kPlacementKey, kDesignedSize);
    if (placement.state == WindowPlacement::Maximized) {
        setWindowState(Qt::WindowMaximized);
        return;
    }
    if (placement.state == WindowPlacement::Minimized)
        setWindowState(Qt::WindowMinimized);
    // A placed dialog is not centred over its owner when shown.
    setGeometry(placement.bounds);
}

void CountdownDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_timer.start();
}

void CountdownDialog::onTick()
{
    const bool done = m_counter.tick();
    m_label->setText(m_counter.labelText());
    m_progress->setValue(m_counter.position());
    if (done)
        accept();
}

void CountdownDialog::done(int result)
{
    m_timer.stop();
    const WindowPlacement::State state = isMaximized()   ? WindowPlacement::Maximized
                                         : isMinimized() ? WindowPlacement::Minimized
                                                         : WindowPlacement::Normal;
    const QRect bounds = state == WindowPlacement::Normal ? geometry() : normalGeometry();
    // A placement that cannot be written only costs the dialog its place.
    WindowPlacement::write(m_store, kPlacementKey, state, bounds);
    QDialog::done(result);
}

} // namespace loftwing
