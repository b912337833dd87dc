#pragma once

#include "core/base/waithook.h"
#include "core/projects/connectiontest.h"
#include "core/transfer/certificatequestion.h"

#include <QWidget>

class QPushButton;
class QTreeView;

namespace loftwing {

class ConnectionTestLogModel;
class Messages;

// The test panel of the project manager: the log of the connection test and the button
// "Verbindungstest beenden". A server certificate that fails verification is put to the user
// as in the main window; a Yes lets the test go on and is announced by the test's
// certificateTrusted(). It runs the test with the fields it is given; the dialog shows the
// panel over its settings when testStarted() comes and shows the settings again at testClosed().
class ConnectionTestPanel : public QWidget
{
    Q_OBJECT
public:
    // waitHook runs between the waits of the test (the window's event processing), so that the
    // dialog stays responsive and "Verbindungstest beenden" can be pressed while connecting.
    ConnectionTestPanel(Messages &messages, WaitHook waitHook, QWidget *parent = nullptr);

    // The core test, for the dial-up hook and the trusted-certificate signal.
    ConnectionTest &test() { return m_test; }
    const ConnectionTestLogModel &logModel() const { return *m_model; }
    QPushButton *stopButton() const { return m_stopButton; }

    // "Verbindungstest": checks the fields and, when they are complete, runs the test. Returns
    // whether the test succeeded; false at once while a test runs.
    bool runTest(const ProjectCheckFields &fields);

signals:
    void testStarted();
    void testClosed();

private:
    void stopTest();

    CertificateQuestion m_certificateQuestion;
    ConnectionTest m_test;
    ConnectionTestLogModel *m_model = nullptr;
    QTreeView *m_view = nullptr;
    QPushButton *m_stopButton = nullptr;
};

} // namespace loftwing
