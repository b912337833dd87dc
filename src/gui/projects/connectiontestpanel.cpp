#include "gui/projects/connectiontestpanel.h"

#include "gui/projects/connectiontestlogmodel.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace loftwing {

ConnectionTestPanel::ConnectionTestPanel(Messages &messages, WaitHook waitHook, QWidget *parent)
    : QWidget(parent), m_certificateQuestion(messages), m_test(messages), m_model(new ConnectionTestLogModel(this))
{
    m_test.setWaitHook(std::move(waitHook));
    m_test.setCertificateTrust(&m_certificateQuestion);
    m_test.setHostKeyTrust(&m_certificateQuestion);

    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("lvTest"));
    m_view->setModel(m_model);
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->header()->setStretchLastSection(true);
    m_view->header()->setSectionsClickable(false);

    m_stopButton = new QPushButton(QStringLiteral("Verbindungstest beenden"), this);
    m_stopButton->setObjectName(QStringLiteral("btTestEnd"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_stopButton, 0, Qt::AlignRight);

    connect(&m_test, &ConnectionTest::started, this, &ConnectionTestPanel::testStarted);
    connect(&m_test, &ConnectionTest::logCleared, m_model, &ConnectionTestLogModel::clear);
    connect(&m_test, &ConnectionTest::lineLogged, this, [this](const QString &line) {
        m_model->append(line);
        m_view->scrollToBottom();
    });
    connect(m_stopButton, &QPushButton::clicked, this, &ConnectionTestPanel::stopTest);
}

bool ConnectionTestPanel::runTest(const ProjectCheckFields &fields)
{
    return m_test.run(fields);
}

void ConnectionTestPanel::stopTest()
{
    m_test.stop();
    emit testClosed();
}

} // namespace loftwing
