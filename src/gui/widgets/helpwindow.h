#pragma once

#include <QDialog>
#include <QUrl>

class QTextBrowser;

namespace loftwing {

// The help page in a window of the program, for a desktop where no browser can be started:
// opened at its topic, the page's own links followed inside it, links to the web handed to the
// desktop. One window serves every topic; asking again brings it to the front at the new topic.
class HelpWindow : public QDialog
{
    Q_OBJECT

public:
    // Shows the page of url (a local file, its fragment the topic) in the one help window.
    static HelpWindow *showPage(const QUrl &url);

    QTextBrowser *browser() const { return m_browser; }

private:
    HelpWindow();
    void open(const QUrl &url);

    QTextBrowser *m_browser = nullptr;
};

} // namespace loftwing
