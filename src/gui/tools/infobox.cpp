/*
 * Builds a frameless, always-on-top window of fixed size, centred on the primary screen, holding a
 * boxed panel with the name, the version, an optional web link and an ok button. The window
 * deletes itself on close, and it is closed by the button, by following the link, or by a
 * single-shot timer after kShownMs.
 */
#include "gui/tools/infobox.h"

#include <QDesktopServices>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace loftwing {

InfoBox::InfoBox(const QString &version, const QString &webSite, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("InfoBox"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The panel alone, in the middle of the screen: a black cover of the whole screen blacks out
    // the desktop where no compositor makes it translucent.
    setFixedSize(378, 202);
    // Centring uses the screen's full geometry; without a primary screen the window keeps its
    // default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::Box);
    panel->setAutoFillBackground(true);
    auto *header = new QLabel(QStringLiteral("Loftwing - das tool für den webmaster"), panel);
    auto *name = new QLabel(QStringLiteral("Loftwing"), panel);
    QFont large = name->font();
    large.setPointSize(large.pointSize() * 2);
    large.setBold(true);
    name->setFont(large);
    auto *versionLine = new QLabel(QStringLiteral("Version : ") + version, panel);
    versionLine->setObjectName(QStringLiteral("version"));
    auto *ok = new QPushButton(QStringLiteral("ok"), panel);
    connect(ok, &QPushButton::clicked, this, &QWidget::close);

    auto *inner = new QVBoxLayout(panel);
    inner->addWidget(header);
    inner->addWidget(name);
    inner->addWidget(versionLine);
    // With an empty web site the two link lines are left out and the panel holds only name,
    // version and ok.
    if (!webSite.isEmpty()) {
        inner->addWidget(new QLabel(QStringLiteral("Die neuesten Produktionformationen finden Sie auf unserer Webseite:"),
                                    panel));
        // The address is HTML-escaped before it goes into the anchor, so characters such as & or <
        // in it cannot break the rich text.
        auto *link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(webSite.toHtmlEscaped()), panel);
        link->setTextFormat(Qt::RichText);
        connect(link, &QLabel::linkActivated, this, [this](const QString &address) {
            // With WA_DeleteOnClose, close() only schedules deletion, so the lambda can still open
            // the address after it.
            close();
            QDesktopServices::openUrl(QUrl(address));
        });
        inner->addWidget(link);
    }
    inner->addWidget(ok, 0, Qt::AlignRight);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);
    // The timer is tied to this window as context, so if the box was closed and deleted earlier
    // the timeout no longer calls close.
    QTimer::singleShot(kShownMs, this, &QWidget::close);
}

} // namespace loftwing
