/*
 * Tests PermissionsDialog, which shows Unix-style file rights three ways at once: nine check
 * boxes, a text such as "rwx r-x r--", and an octal code field. The fixture finds controls by
 * object name and reads the boxes as a string of nine 0/1 characters. Typing into the field goes
 * through type, which ends with Return or Enter. The tests cover captions, loading rights on show,
 * the rules for typed codes, and when leaving the field takes the code. They also check box
 * clicks, the folder-mode warning before the owner's rights are taken, the accept and cancel
 * results, and the hint area that follows the mouse.
 */
#include "core/base/messages.h"
#include "gui/client/permissionsdialog.h"
#include "support/recordingpresenter.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// Object names of the nine boxes: owner, group, others, each with read, write and execute. The
// index into this array is the flag that box() and ticks() use.
const char *const kBoxes[] = {"ownerRead", "ownerWrite", "ownerExecute", "groupRead", "groupWrite",
                              "groupExecute", "othersRead", "othersWrite", "othersExecute"};

class AttributeDialogTest : public testing::Test
{
protected:
    test::RecordingPresenter m_presenter;
    // No parent widget. Confirmation messages go to the recording presenter.
    PermissionsDialog m_dialog{nullptr, &m_presenter};

    QCheckBox *box(int flag) { return m_dialog.findChild<QCheckBox *>(QLatin1String(kBoxes[flag])); }
    QLineEdit *octal() { return m_dialog.findChild<QLineEdit *>(QStringLiteral("octal")); }
    QPushButton *button(const char *name) { return m_dialog.findChild<QPushButton *>(QLatin1String(name)); }
    // Builds a string with one 0/1 per box in kBoxes order. Example: rwx r-x r-- gives 111101100.
    QString ticks()
    {
        QString result;
        for (int flag = 0; flag < 9; ++flag)
            result += box(flag)->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
        return result;
    }
    // Focuses and clears the field, types the code, then presses the finishing key (Return unless
    // told otherwise).
    void type(const QString &code, Qt::Key finish = Qt::Key_Return)
    {
        octal()->setFocus();
        octal()->clear();
        QTest::keyClicks(octal(), code);
        QTest::keyClick(octal(), finish);
    }
};

TEST_F(AttributeDialogTest, ShowsTheControlsAndTakesTheTextWhenShown)
{
    QStringList captions;
    for (int flag = 0; flag < 9; ++flag)
        captions << box(flag)->text();
    // Only the owner's read and write captions carry the "!" mark.
    EXPECT_EQ(captions, (QStringList{"4 lesen !", "2 schreiben !", "1 ausführen", "4 lesen", "2 schreiben",
                                     "1 ausführen", "4 lesen", "2 schreiben", "1 ausführen"}));
    QStringList groups;
    for (const QGroupBox *group : m_dialog.findChildren<QGroupBox *>())
        groups << group->title();
    EXPECT_EQ(groups, (QStringList{"Anwender", "Gruppe", "Sonstige"}));
    EXPECT_EQ(octal()->text(), QStringLiteral("000"));
    EXPECT_EQ(octal()->maxLength(), 4);
    EXPECT_EQ(button("change")->text(), QStringLiteral("Attribute ändern"));
    EXPECT_EQ(button("cancel")->text(), QStringLiteral("Abbruch"));

    // Set before show: the test expects the text to be taken over when the dialog is shown.
    m_dialog.setPermissionText(QStringLiteral("rwx r-x r--"));
    m_dialog.setButtonCaption(QStringLiteral("Übernehmen"));
    m_dialog.show();
    EXPECT_EQ(m_dialog.windowTitle(), QStringLiteral("Datei Attribute ändern"));
    // Traced: rwx gives 4+2+1=7, r-x gives 4+1=5, r-- gives 4, so the code is 754.
    EXPECT_EQ(ticks(), QStringLiteral("111101100"));
    EXPECT_EQ(m_dialog.octalText(), QStringLiteral("754"));
    EXPECT_EQ(button("change")->text(), QStringLiteral("Übernehmen"));
}

TEST_F(AttributeDialogTest, AnEmptyTextShowsNothingSetAndFolderModeItsCaption)
{
    m_dialog.setFolderMode(true);
    m_dialog.show();
    EXPECT_EQ(m_dialog.windowTitle(), QStringLiteral("Ordner Attribute ändern"));
    // With no text set, folder mode shows every right unset.
    EXPECT_EQ(m_dialog.permissionText(), QStringLiteral("--- --- ---"));
    EXPECT_EQ(ticks(), QStringLiteral("000000000"));
}

TEST_F(AttributeDialogTest, ReturnOn644TicksTheBoxesAndStaysOpen)
{
    m_dialog.show();
    // Traced: 6 is 4+2 (rw-) and each 4 is r--.
    type(QStringLiteral("644"));
    EXPECT_EQ(m_dialog.permissionText(), QStringLiteral("rw- r-- r--"));
    EXPECT_EQ(ticks(), QStringLiteral("110100100"));
    EXPECT_EQ(m_dialog.octalText(), QStringLiteral("644"));
    // Return was taken by the field: the dialog did not close.
    EXPECT_TRUE(m_dialog.isVisible());
    // A result of 0 means the dialog was neither accepted nor rejected.
    EXPECT_EQ(m_dialog.result(), 0);
}

TEST_F(AttributeDialogTest, TypedCodesFollowTheFieldRules)
{
    m_dialog.setPermissionText(QStringLiteral("rwx r-x r-x"));
    m_dialog.show();
    // 9 is not an octal digit, so the code becomes 000 and every box is cleared.
    type(QStringLiteral("9"));
    EXPECT_EQ(m_dialog.octalText(), QStringLiteral("000"));
    EXPECT_EQ(ticks(), QStringLiteral("000000000"));

    // Enter acts like Return. Only the first three characters count: 0, 7 and 5 give owner ---,
    // group rwx, others r-x.
    type(QStringLiteral("0755"), Qt::Key_Enter);
    EXPECT_EQ(m_dialog.octalText(), QStringLiteral("075"));
    EXPECT_EQ(m_dialog.permissionText(), QStringLiteral("--- rwx r-x"));

    // The field holds at most four characters.
    type(QStringLiteral("12345"));
    EXPECT_EQ(m_dialog.octalText(), QStringLiteral("123"));
}

TEST_F(AttributeDialogTest, LeavingTheFieldTakesTheCodeButAMenuOverItDoesNot)
{
    m_dialog.show();
    // setText alone does not take the code; the field keeps the raw text until it loses focus.
    octal()->setText(QStringLiteral("7"));
    QFocusEvent menu(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(octal(), &menu);
    EXPECT_EQ(m_dialog.octalText(), QStringLiteral("7"));

    // A tab out takes "7" as the owner digit and fills the rest with zeros, giving 700.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(octal(), &leave);
    EXPECT_EQ(m_dialog.octalText(), QStringLiteral("700"));
    EXPECT_EQ(ticks(), QStringLiteral("111000000"));
}

TEST_F(AttributeDialogTest, ClickingABoxRewritesTextAndCode)
{
    m_dialog.setPermissionText(QStringLiteral("rw- r-- r--"));
    m_dialog.show();
    // Box 2 is the owner's execute box: rw- becomes rwx, so 644 becomes 744.
    QTest::mouseClick(box(2), Qt::LeftButton);
    EXPECT_EQ(m_dialog.permissionText(), QStringLiteral("rwx r-- r--"));
    EXPECT_EQ(m_dialog.octalText(), QStringLiteral("744"));
    // Box 6 is the others' read box: r-- becomes ---, so the last digit drops from 4 to 0.
    QTest::mouseClick(box(6), Qt::LeftButton);
    EXPECT_EQ(m_dialog.permissionText(), QStringLiteral("rwx r-- ---"));
    EXPECT_EQ(m_dialog.octalText(), QStringLiteral("740"));
}

TEST_F(AttributeDialogTest, FolderModeWarnsBeforeTakingTheOwnersRights)
{
    m_dialog.setFolderMode(true);
    // Here the owner lacks the write right, which is what causes the warning.
    m_dialog.setPermissionText(QStringLiteral("r-x r-x r-x"));
    m_dialog.show();

    // Answering No keeps the dialog open without accepting.
    m_presenter.answerNext(MessageResult::No);
    button("change")->click();
    ASSERT_EQ(m_presenter.shown().size(), 1);
    EXPECT_EQ(m_presenter.shown().at(0).text, PermissionsDialog::folderWarningText());
    EXPECT_EQ(m_presenter.shown().at(0).kind, MessageKind::Confirmation);
    EXPECT_EQ(m_presenter.shown().at(0).buttons, MessageButton::Yes | MessageButton::No);
    EXPECT_TRUE(m_dialog.isVisible());

    // Answering Yes accepts, keeping the rights as set (555).
    m_presenter.answerNext(MessageResult::Yes);
    button("change")->click();
    EXPECT_EQ(m_dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_dialog.octalText(), QStringLiteral("555"));
}

TEST_F(AttributeDialogTest, FolderModeWithOwnerRightsAndFileModeCloseAtOnce)
{
    m_dialog.setFolderMode(true);
    m_dialog.setPermissionText(QStringLiteral("rwx r-x r-x"));
    m_dialog.show();
    // The owner has all rights, so no warning appears.
    button("change")->click();
    EXPECT_TRUE(m_presenter.shown().isEmpty());
    EXPECT_EQ(m_dialog.result(), QDialog::Accepted);

    PermissionsDialog fileDialog(nullptr, &m_presenter);
    // A file with no rights at all still closes at once: the warning applies only in folder mode.
    fileDialog.setPermissionText(QStringLiteral("--- --- ---"));
    fileDialog.show();
    fileDialog.findChild<QPushButton *>(QStringLiteral("change"))->click();
    EXPECT_TRUE(m_presenter.shown().isEmpty());
    EXPECT_EQ(fileDialog.result(), QDialog::Accepted);

    PermissionsDialog cancelled(nullptr, &m_presenter);
    cancelled.show();
    cancelled.findChild<QPushButton *>(QStringLiteral("cancel"))->click();
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
}

TEST_F(AttributeDialogTest, TheHintAreaShowsTheHintOfTheControlUnderTheMouse)
{
    m_dialog.show();
    const auto *hint = m_dialog.findChild<QPlainTextEdit *>(QStringLiteral("hint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isReadOnly());

    // The Enter event is sent directly instead of moving the mouse.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(octal(), &enter);
    EXPECT_EQ(hint->toPlainText(), QStringLiteral("Oktalcode der Schutzbits für alle Attribute wie sie beim Unix "
                                                  "Kommando \"chmod\" angegeben werden.\nAbschluss mit RETURN"));

    const QList<QGroupBox *> groups = m_dialog.findChildren<QGroupBox *>();
    ASSERT_EQ(groups.size(), 3);
    // Expects findChildren to list the groups in owner, group, others order, as the titles check
    // in the first test also does.
    const QString expected[] = {PermissionsDialog::ownerHint(), PermissionsDialog::groupHint(), PermissionsDialog::othersHint()};
    for (int i = 0; i < 3; ++i) {
        QApplication::sendEvent(groups.at(i), &enter);
        // The stored hints use CRLF line ends while the area reads back with plain newlines, so
        // they are compared after replacing CRLF with LF.
        EXPECT_EQ(hint->toPlainText(), QString(expected[i]).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    EXPECT_TRUE(PermissionsDialog::ownerHint().startsWith(QStringLiteral("Datei-Attribute für den Anwender ändern.\r\n")));
}

} // namespace
