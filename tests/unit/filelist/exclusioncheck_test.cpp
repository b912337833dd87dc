/*
 * Checks that ExclusionCheck finds the file list entries matching the project's excluded folders
 * and name patterns, moves them to the top selected, asks once before removing them, and reports
 * an empty result only when not called from the editor.
 */
#include "core/filelist/exclusioncheck.h"
#include "support/corerig.h"
#include "support/recordingpresenter.h"

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

class ExclusionCheckTest : public testing::Test
{
protected:
    // Members are built in declaration order: m_messages needs m_presenter and m_check needs the
    // rig and m_messages, so that order must stay.
    test::CoreRig m_rig;
    test::RecordingPresenter m_presenter;
    Messages m_messages{m_presenter};
    ExclusionCheck m_check{m_rig.fileList(), m_rig.listPresentation(), m_rig.project(), m_rig.runControl(),
                           m_messages};

    void SetUp() override
    {
        // The root ends with a slash, as the excluded folder paths below do.
        m_rig.project().rootFolder = QStringLiteral("/site/");
        std::vector<FileEntry> entries;
        // Seven entries; "intern" and "Intern" differ only in letter case.
        for (const char *name : {"..\\index.html", "..\\alt.htm", "..\\intern\\a.html", "..\\Intern\\b.html",
                                 "..\\sicherung.bak", "..\\thumbs.db", "..\\bilder\\logo.gif"})
            entries.push_back(FileEntry{QString::fromUtf8(name), {}, {}, {}, {}, {}, {}, EntryState::UpToDate});
        m_rig.fileList().reset(entries);
    }

    QStringList names() const
    {
        QStringList result;
        for (const FileEntry &entry : m_rig.fileList().entries())
            result << entry.entryName;
        return result;
    }
};

TEST_F(ExclusionCheckTest, FindsWhatTheRulesExcludeAndRemovesItWhenConfirmed)
{
    ProjectConfig &config = m_rig.project().config;
    // The folder matches by exact letter case here; "*.html" also catches ".htm".
    config.excludedFolders = {QStringLiteral("/site/intern/")};
    config.excludedNames = {QStringLiteral("*.html"), QStringLiteral("thumbs.db")};

    // With No, nothing is removed, yet the question is shown and the found entries are already
    // moved up and selected.
    m_presenter.answerNext(MessageResult::No);
    EXPECT_EQ(m_check.removeExcludedEntries(false), 0);
    ASSERT_EQ(m_presenter.shown().size(), 1);
    EXPECT_EQ(m_presenter.shown().first().text,
              QStringLiteral("Sollen die 5 markierten Dateien aus der Dateiliste entfernt werden."));
    EXPECT_EQ(m_rig.listPresentation().selection().selectedRows(), (std::vector<qsizetype>{0, 1, 2, 3, 4}))
        << "the found entries come first, selected";

    m_presenter.answerNext(MessageResult::Yes);
    // Worked: index.html, alt.htm and both intern files match "*.html" and thumbs.db its name,
    // giving 5; only the .bak and the .gif remain.
    EXPECT_EQ(m_check.removeExcludedEntries(false), 5);
    EXPECT_EQ(names(), (QStringList{"..\\sicherung.bak", "..\\bilder\\logo.gif"}));
}

TEST_F(ExclusionCheckTest, NothingFoundIsToldUnlessTheEditorAsked)
{
    // True means called from the editor: nothing found shows no box; false shows a box that closes
    // after 10 seconds.
    EXPECT_EQ(m_check.removeExcludedEntries(true), 0);
    EXPECT_TRUE(m_presenter.shown().isEmpty());
    EXPECT_EQ(m_check.removeExcludedEntries(false), 0);
    ASSERT_EQ(m_presenter.shown().size(), 1);
    EXPECT_EQ(m_presenter.shown().first().text,
              QStringLiteral("Es wurden keine ausgeschlossenen Dateien oder Ordner in der Dateiliste gefunden"));
    EXPECT_EQ(m_presenter.shown().first().seconds, 10);
}

} // namespace
