#include "core/base/filedigest.h"
#include "core/base/textforms.h"
#include "core/filelist/changecheck.h"
#include "core/filelist/contentdigests.h"
#include "core/filelist/sentcontenttracker.h"
#include "support/corerig.h"
#include "support/recordingpresenter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace loftwing;

namespace {

// A site whose files were sent three days ago, as an upload records them: the digest read
// before the send, the sent time taken from the check.
class SentSiteTest : public testing::Test
{
protected:
    QTemporaryDir m_dir;
    test::CoreRig m_rig;
    test::RecordingPresenter m_presenter;
    Messages m_messages{m_presenter};
    ChangeCheck m_check{m_rig.listUpdateContext(), m_messages};
    QDateTime m_past = QDateTime::currentDateTime().addDays(-3);

    void SetUp() override
    {
        LoadedProject &project = m_rig.project();
        project.name = QStringLiteral("Test");
        project.rootFolder = QDir::cleanPath(m_dir.path()) + QStringLiteral("/");
        project.rootFolderExists = true;
    }

    QString path(const QString &name) const { return m_rig.project().rootFolder + name; }
    static QString entryName(const QString &name) { return QStringLiteral("..\\") + name; }

    void write(const QString &name, const QByteArray &content, const QDateTime &time)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        setTime(name, time);
    }

    void setTime(const QString &name, const QDateTime &time)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }

    // The files as an upload leaves them: up to date, their digests recorded.
    void sendAll(const QStringList &names)
    {
        std::vector<FileEntry> entries;
        SentContentTracker tracker(m_rig.contentDigests());
        for (const QString &name : names) {
            const QFileInfo file(path(name));
            const QString time = textforms::fileTimestamp(file.lastModified());
            entries.push_back(FileEntry{entryName(name), {}, {}, textforms::sizeText(quint64(file.size())), time,
                                        time, {}, EntryState::UpToDate});
            tracker.recordSent(entryName(name), time, SentContentTracker::readContent(path(name)));
        }
        m_rig.fileList().reset(std::move(entries));
    }

    const FileEntry &entry(const QString &name) const
    {
        const qsizetype row = m_rig.fileList().find(entryName(name));
        EXPECT_GE(row, 0) << name.toStdString();
        return m_rig.fileList().at(std::max<qsizetype>(row, 0));
    }

    QString log() const { return m_rig.logLines().join(u'\n'); }
};

TEST_F(SentSiteTest, ANewTimeAloneSendsNothingButEveryEditDoes)
{
    struct Row
    {
        const char *name;
        // What happens to the sent file.
        std::function<void(const QString &)> change;
        bool sent;
    };
    const QDateTime now = QDateTime::currentDateTime();
    const std::vector<Row> table = {
        {"unberuehrt.html", [](const QString &) {}, false},
        {"eine-stunde-spaeter.html", [this](const QString &name) { setTime(name, m_past.addSecs(3600)); }, false},
        {"touch.html", [this, now](const QString &name) { setTime(name, now); }, false},
        // The time set back to the sent one, as archivers and copies keep it: the inode's
        // change time still tells.
        {"gleiche-groesse-alte-zeit.html", [this](const QString &name) { write(name, "Inhalt B", m_past); }, true},
        {"gleiche-groesse-neue-zeit.html", [this, now](const QString &name) { write(name, "Inhalt B", now); }, true},
        {"andere-groesse.html", [this](const QString &name) { write(name, "Inhalt A+", m_past); }, true},
    };
    QStringList names;
    for (const Row &row : table) {
        names << QString::fromLatin1(row.name);
        write(names.last(), "Inhalt A", m_past);
    }
    sendAll(names);
    for (const Row &row : table)
        row.change(QString::fromLatin1(row.name));

    ASSERT_TRUE(m_check.checkForChanges());
    for (const Row &row : table) {
        const FileEntry &checked = entry(QString::fromLatin1(row.name));
        EXPECT_EQ(checked.state, row.sent ? EntryState::Changed : EntryState::UpToDate) << row.name;
        EXPECT_EQ(checked.modifiedText, textforms::fileTimestamp(QFileInfo(path(QString::fromLatin1(row.name))).lastModified()))
            << row.name;
        if (!row.sent) {
            EXPECT_EQ(checked.sentText, checked.modifiedText) << row.name << ": the new time is taken as sent";
        }
    }
    EXPECT_EQ(m_rig.fileList().totals.filesToSend, 3);
    EXPECT_TRUE(log().contains(QStringLiteral("2 Dateien mit neuer Zeit, aber gleichem Inhalt: nicht gesendet")))
        << log().toStdString();
    EXPECT_TRUE(m_check.needsSaving()) << "the new times must be stored";

    // The next check finds nothing new: the taken-over times are the sent ones now.
    const qsizetype linesBefore = m_rig.logLines().size();
    ChangeCheck again(m_rig.listUpdateContext(), m_messages);
    ASSERT_TRUE(again.checkForChanges());
    EXPECT_EQ(m_rig.fileList().totals.filesToSend, 3);
    EXPECT_FALSE(m_rig.logLines().mid(linesBefore).join(u'\n').contains(QStringLiteral("gleichem Inhalt")));
}

TEST_F(SentSiteTest, ASameSizeEditWithinTheTimeStepOfTheRunThatRecordedItIsSent)
{
    // Written and sent within the same two-second step: the list's time text of the file
    // before and after the edit is the same.
    const QDateTime now = QDateTime::currentDateTime();
    write(QStringLiteral("seite.html"), "Fassung 1", now);
    sendAll({QStringLiteral("seite.html")});
    write(QStringLiteral("seite.html"), "Fassung 2", now);
    ASSERT_EQ(entry(QStringLiteral("seite.html")).sentText, textforms::fileTimestamp(now));

    ASSERT_TRUE(m_check.checkForChanges());
    EXPECT_EQ(entry(QStringLiteral("seite.html")).state, EntryState::Changed);
}

TEST_F(SentSiteTest, AListWithoutDigestsGetsThemAtItsFirstCheckAndThenToleratesATouch)
{
    // A list saved before digests were kept: one file unchanged, one already touched.
    write(QStringLiteral("alt.html"), "alt", m_past);
    write(QStringLiteral("vorher-beruehrt.html"), "alt", m_past);
    sendAll({QStringLiteral("alt.html"), QStringLiteral("vorher-beruehrt.html")});
    m_rig.contentDigests().clear();
    m_rig.fileList().markSaved();
    setTime(QStringLiteral("vorher-beruehrt.html"), m_past.addSecs(60));

    ASSERT_TRUE(m_check.checkForChanges());
    EXPECT_EQ(entry(QStringLiteral("alt.html")).state, EntryState::UpToDate);
    EXPECT_EQ(entry(QStringLiteral("vorher-beruehrt.html")).state, EntryState::Changed)
        << "without a digest the time decides";
    EXPECT_EQ(m_rig.contentDigests().size(), 1);
    EXPECT_TRUE(m_rig.fileList().hasUnsavedChanges()) << "the digest taken is saved with the list";
    EXPECT_TRUE(m_check.needsSaving());

    setTime(QStringLiteral("alt.html"), m_past.addSecs(3600));
    ChangeCheck again(m_rig.listUpdateContext(), m_messages);
    ASSERT_TRUE(again.checkForChanges());
    EXPECT_EQ(entry(QStringLiteral("alt.html")).state, EntryState::UpToDate);
}

// The rules of one entry's digest, with the file as it is on disk ("Inhalt") and a record
// made up for each case.
TEST_F(SentSiteTest, ARecordedStampSparesTheReadingUnlessItIsRacy)
{
    write(QStringLiteral("datei.html"), "Inhalt", m_past);
    const QString sentText = textforms::fileTimestamp(m_past);
    const std::optional<SentContent> onDisk = SentContentTracker::readContent(path(QStringLiteral("datei.html")));
    ASSERT_TRUE(onDisk.has_value());
    const FileStamp stamp = onDisk->stamp;
    const quint64 otherDigest = onDisk->digest + 1;

    struct Row
    {
        const char *what;
        quint64 digest;
        FileStamp recordedStamp;
        bool racy;
        bool known;
        QString recordedSentText;
        bool holds;
    };
    FileStamp earlier = stamp;
    earlier.changedNs -= 1;
    FileStamp smaller = stamp;
    smaller.size -= 1;
    const std::vector<Row> table = {
        // A wrong digest is never looked at while the stamp is as recorded.
        {"settled, stamp as recorded", otherDigest, stamp, false, true, sentText, true},
        {"racy, stamp as recorded, other content", otherDigest, stamp, true, true, sentText, false},
        {"racy, stamp as recorded, same content", onDisk->digest, stamp, true, true, sentText, true},
        {"written since, same content", onDisk->digest, earlier, false, true, sentText, true},
        {"written since, other content", otherDigest, earlier, false, true, sentText, false},
        {"other size", onDisk->digest, smaller, false, true, sentText, false},
        {"changed while it was sent", onDisk->digest, stamp, false, false, sentText, false},
        // Marked as sent by hand since: the record is of another sending, the file counts as
        // sent as it is and its digest is taken.
        {"another sending", otherDigest, stamp, false, true, QStringLiteral("01.01.2001-00:00:00"), true},
    };
    const FileEntry entry{entryName(QStringLiteral("datei.html")), {}, {}, QStringLiteral("6"), sentText, sentText,
                          {}, EntryState::UpToDate};
    for (const Row &row : table) {
        ContentDigests digests;
        SentContent recorded;
        recorded.digest = row.digest;
        recorded.stamp = row.recordedStamp;
        recorded.racy = row.racy;
        recorded.known = row.known;
        recorded.sentTextKey = filedigest::digestOfText(row.recordedSentText);
        digests.set(entry.entryName, recorded);
        SentContentTracker tracker(digests);
        EXPECT_EQ(tracker.holdsSentContent(entry, [&] { return path(QStringLiteral("datei.html")); }, stamp, sentText), row.holds)
            << row.what;
        const SentContent *after = digests.find(entry.entryName);
        if (row.holds) {
            ASSERT_NE(after, nullptr) << row.what;
            EXPECT_TRUE(after->known) << row.what;
        } else {
            EXPECT_EQ(after, nullptr) << row.what << ": a digest that no longer fits is dropped";
        }
    }
}

TEST(ContentDigests, AreStoredForTheListsEntriesAndADamagedFileReadsAsNone)
{
    ContentDigests digests;
    SentContent content;
    content.digest = 0x0123456789abcdefULL;
    content.stamp = {1234, 1'700'000'000'123'456'789, 1'700'000'001'000'000'000};
    content.sentTextKey = 42;
    content.racy = true;
    digests.set(QStringLiteral("..\\bleibt.html"), content);
    SentContent unknown;
    unknown.known = false;
    digests.set(QStringLiteral("..\\unbekannt.html"), unknown);
    digests.set(QStringLiteral("..\\entfernt.html"), content);
    std::vector<FileEntry> entries(3);
    entries[0].entryName = QStringLiteral("..\\bleibt.html");
    entries[1].entryName = QStringLiteral("..\\unbekannt.html");
    entries[2].entryName = QStringLiteral("..\\neu.html");

    const QByteArray bytes = digests.toBytes(entries);
    const ContentDigests read = ContentDigests::fromBytes(bytes);
    EXPECT_EQ(read.size(), 2) << "the digest of an entry that left the list is not stored";
    ASSERT_NE(read.find(QStringLiteral("..\\bleibt.html")), nullptr);
    EXPECT_EQ(*read.find(QStringLiteral("..\\bleibt.html")), content);
    ASSERT_NE(read.find(QStringLiteral("..\\unbekannt.html")), nullptr);
    EXPECT_FALSE(read.find(QStringLiteral("..\\unbekannt.html"))->known);
    EXPECT_EQ(read.find(QStringLiteral("..\\Bleibt.html")), nullptr) << "names are taken as spelled";

    QByteArray flipped = bytes;
    flipped[20] = char(flipped[20] ^ 0x01);
    QByteArray otherVersion = bytes;
    otherVersion[7] = char(otherVersion[7] + 1);
    for (const QByteArray &damaged : {bytes.left(bytes.size() - 1), flipped, otherVersion, QByteArray("LWCD"), QByteArray()})
        EXPECT_EQ(ContentDigests::fromBytes(damaged).size(), 0) << damaged.size();
}

} // namespace
