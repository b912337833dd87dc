/*
 * Builds the single help window on demand and reuses it: showPage keeps it in a static QPointer,
 * which turns null once the window deletes itself on close, so the next request builds a fresh
 * one. Links inside the help are resolved against the current page and shown in place; all others
 * go to the desktop.
 */
#include "gui/widgets/helpwindow.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace loftwing {

HelpWindow::HelpWindow()
{
    setWindowTitle(QStringLiteral("Hilfe"));
    setAttribute(Qt::WA_DeleteOnClose);
    // An open help window does not keep the program running once the main window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(760, 620);
    m_browser = new QTextBrowser(this);
    // Switched off so that the anchorClicked handler alone decides where each link goes.
    m_browser->setOpenLinks(false);
    // Links within the help stay here; anything else goes to the desktop.
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl &link) {
        if (link.isLocalFile() || link.isRelative())
            open(m_browser->source().resolved(link));
        else
            QDesktopServices::openUrl(link);
    });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schließen"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_browser);
    layout->addWidget(buttons);
}

HelpWindow *HelpWindow::showPage(const QUrl &url)
{
    // Null after the window was closed, because WA_DeleteOnClose deletes it and the QPointer
    // follows.
    static QPointer<HelpWindow> window;
    if (!window)
        window = new HelpWindow;
    window->open(url);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void HelpWindow::open(const QUrl &url)
{
    QUrl page = url;
    page.setFragment(QString());
    // The page is reloaded only when it changes, so a new topic on the same page just scrolls.
    if (m_browser->source() != page)
        m_browser->setSource(page);
    if (!url.fragment().isEmpty())
        m_browser->scrollToAnchor(url.fragment());
}

} // namespace loftwing
