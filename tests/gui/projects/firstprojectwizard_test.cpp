#include "gui/projects/firstprojectwizard.h"
#include "support/recordingpresenter.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

class FirstProjectWizardTest : public testing::Test
{
protected:
    test::RecordingPresenter m_presenter;
    FirstProjectWizard m_wizard{m_presenter};
    QTemporaryDir m_site;
    QStringList m_chooserStarts;

    void SetUp() override
    {
        m_wizard.setExistingNames({QStringLiteral("Homepage"), QStringLiteral("Shop")});
        m_wizard.folderChooser = [this](const QString &start) {
            m_chooserStarts.append(start);
            return m_site.path();
        };
        m_wizard.show();
        QApplication::setActiveWindow(&m_wizard);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_wizard));
    }

    // The user moves from one field to another with the mouse.
    static void leave(QWidget *from, QWidget *to)
    {
        from->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        to->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }

    void fillDetails()
    {
        m_wizard.rootFolderEdit()->setText(m_site.path() + QLatin1Char('/'));
        m_wizard.host()->setText(QStringLiteral("ftp.example.org"));
        m_wizard.userEdit()->setText(QStringLiteral("web"));
        m_wizard.passwordEdit()->setText(QStringLiteral("geheim"));
    }
};

TEST_F(FirstProjectWizardTest, ProjectNameIsCheckedWhenLeft)
{
    struct Case
    {
        QString typed;
        QString message;
        int seconds;
        QString remaining;
    };
    const QString badCharacter = QStringLiteral("Der Name enthält ungültige Zeichen \"%1\"\nEs gelten die Regeln für "
                                                "Windows Dateinamen");
    const Case cases[] = {
        {QStringLiteral("hOMEPAGE"), QStringLiteral("Ein Projekt unter diesem Namen existiert bereits!"), 0, QString()},
        {QStringLiteral("Web:Site"), badCharacter.arg(QLatin1Char(':')), 10, QString()},
        // Several bad characters: the first in the order \ / : * ? " < > | is told.
        {QStringLiteral("a|b*c:d"), badCharacter.arg(QLatin1Char(':')), 10, QString()},
        {QStringLiteral("  Neue Seite "), QString(), 0, QStringLiteral("Neue Seite")},
    };
    for (const Case &c : cases) {
        m_presenter.clear();
        m_wizard.projectNameEdit()->setText(c.typed);
        leave(m_wizard.projectNameEdit(), m_wizard.host());
        EXPECT_EQ(m_wizard.projectNameEdit()->text(), c.remaining) << c.typed.toStdString();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(m_presenter.shown().isEmpty()) << c.typed.toStdString();
            continue;
        }
        ASSERT_EQ(m_presenter.shown().size(), 1) << c.typed.toStdString();
        EXPECT_EQ(m_presenter.shown().constFirst().text, c.message);
        EXPECT_EQ(m_presenter.shown().constFirst().seconds, c.seconds);
        EXPECT_EQ(m_presenter.shown().constFirst().kind, MessageKind::Information);
    }
}

TEST_F(FirstProjectWizardTest, TypingIntoTheRootFolderOpensTheFolderBrowser)
{
    m_wizard.rootFolderEdit()->setText(QStringLiteral(" /nicht/da "));
    m_wizard.rootFolderEdit()->setFocus();
    QTest::keyClick(m_wizard.rootFolderEdit(), Qt::Key_X);
    ASSERT_EQ(m_chooserStarts, QStringList{QStringLiteral("/nicht/da")});
    EXPECT_EQ(m_wizard.rootFolderEdit()->text(), m_site.path() + QLatin1Char('/'));
    EXPECT_TRUE(m_wizard.host()->hasFocus());

    QTest::mouseClick(m_wizard.rootFolderEdit(), Qt::LeftButton);
    EXPECT_EQ(m_chooserStarts.size(), 2);
    EXPECT_TRUE(m_presenter.shown().isEmpty());
}

TEST_F(FirstProjectWizardTest, AMissingRootFolderIsRefusedWhenLeft)
{
    m_wizard.rootFolderEdit()->setText(QStringLiteral("/nicht/da"));
    leave(m_wizard.rootFolderEdit(), m_wizard.host());
    ASSERT_EQ(m_presenter.texts(), QStringList{QStringLiteral("Der angegeben Ordner \r/nicht/da\rexistiert nicht!")});
    EXPECT_EQ(m_presenter.shown().constFirst().seconds, 5);
    EXPECT_TRUE(m_wizard.rootFolderEdit()->text().isEmpty());
}

TEST_F(FirstProjectWizardTest, UebernehmenNeedsTheFourDetailsAndAName)
{
    const QString incomplete =
        QStringLiteral("Ihre Angaben sind unvollständig!\r\rVervollständigen Sie die Angaben oder wählen Sie Abbrechen");
    m_wizard.projectNameEdit()->setText(QStringLiteral("Neu"));
    fillDetails();
    m_wizard.passwordEdit()->setText(QStringLiteral("  "));
    QTest::mouseClick(m_wizard.acceptButton(), Qt::LeftButton);
    EXPECT_EQ(m_presenter.texts(), QStringList{incomplete});
    EXPECT_TRUE(m_wizard.isVisible());

    m_presenter.clear();
    fillDetails();
    m_wizard.projectNameEdit()->setText(QStringLiteral("Shop"));
    QTest::mouseClick(m_wizard.acceptButton(), Qt::LeftButton);
    EXPECT_EQ(m_presenter.texts(),
              (QStringList{QStringLiteral("Ein Projekt unter diesem Namen existiert bereits!"),
                           QStringLiteral("Bitte geben Sie einen Namen für das Projekt ein.")}));
    EXPECT_TRUE(m_wizard.isVisible()) << "a project without a name cannot be created";

    m_presenter.clear();
    m_wizard.projectNameEdit()->setText(QStringLiteral("Neu"));
    QTest::mouseClick(m_wizard.acceptButton(), Qt::LeftButton);
    EXPECT_TRUE(m_presenter.shown().isEmpty());
    EXPECT_EQ(m_wizard.result(), QDialog::Accepted);
}

TEST_F(FirstProjectWizardTest, SftpShowsTheKeyFileAndNeedsNoPassword)
{
    EXPECT_EQ(m_wizard.protocol(), ServerProtocol::Ftp);
    EXPECT_FALSE(m_wizard.keyFileEdit()->isVisible()) << "FTP has no key file";

    m_wizard.protocolBox()->setCurrentIndex(1);
    EXPECT_EQ(m_wizard.protocol(), ServerProtocol::Sftp);
    ASSERT_TRUE(m_wizard.keyFileEdit()->isVisible());
    m_wizard.keyFileChooser = [] { return QStringLiteral("/home/web/.ssh/id_ed25519"); };
    QTest::mouseClick(m_wizard.keyFileButton(), Qt::LeftButton);
    EXPECT_EQ(m_wizard.keyFileEdit()->text(), QStringLiteral("/home/web/.ssh/id_ed25519"));

    m_wizard.projectNameEdit()->setText(QStringLiteral("Neu"));
    fillDetails();
    m_wizard.passwordEdit()->clear();
    QTest::mouseClick(m_wizard.acceptButton(), Qt::LeftButton);
    EXPECT_TRUE(m_presenter.shown().isEmpty()) << m_presenter.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_wizard.result(), QDialog::Accepted);
}

} // namespace
