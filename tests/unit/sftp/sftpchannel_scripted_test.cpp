// The channel against a server written here, for what OpenSSH's server never does: replies out
// of order, short reads, silence, broken packets and odd messages.
#include "core/sftp/sftpchannel.h"
#include "support/testfiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QThread>

using namespace loftwing;
using namespace loftwing::sftp;
using namespace loftwing::sftp::packets;

namespace {

quint32 uint32At(const char *data)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    return (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | bytes[3];
}

class ScriptedServer : public SftpTransport
{
public:
    enum class Behaviour { Serve, Silent, BrokenLength, RefuseWithMessage };

    Behaviour behaviour = Behaviour::Serve;
    QByteArray content;        // the one file it serves
    bool announcesSize = true; // FSTAT tells the size
    qint64 longestRead = 10000;
    // The types of the requests that had arrived each time the channel read, one list per read
    // that found any.
    QList<QList<PacketType>> batches;

    qint64 writeSome(const char *data, qint64 size) override
    {
        m_requests.append(data, size);
        return size;
    }

    Status readSome(QByteArray &buffer, qint64 maxBytes) override
    {
        answerRequests();
        const qint64 taken = std::min<qint64>(maxBytes, m_replies.size());
        buffer.append(m_replies.constData(), taken);
        m_replies.remove(0, taken);
        return Status::Ok;
    }

    void waitForActivity(int timeoutMs, bool) override { QThread::msleep(timeoutMs); }
    QString errorText() const override { return {}; }

private:
    void answerRequests()
    {
        // Replies to the READs of one batch go out last first.
        QList<QByteArray> reads;
        QList<PacketType> batch;
        PacketView packet;
        qsizetype consumed = 0;
        while (nextPacket(m_requests.constData(), m_requests.size(), packet, consumed) == FrameOutcome::Complete) {
            batch.append(packet.type);
            QByteArray out;
            answer(packet, out);
            if (packet.type == PacketType::Read)
                reads.prepend(out);
            else
                m_replies += out;
            m_requests.remove(0, consumed);
        }
        for (const QByteArray &read : std::as_const(reads))
            m_replies += read;
        if (!batch.isEmpty())
            batches.append(batch);
    }

    void answer(const PacketView &request, QByteArray &out)
    {
        if (behaviour == Behaviour::Silent)
            return;
        if (behaviour == Behaviour::BrokenLength && request.type != PacketType::Init) {
            out += QByteArray::fromHex("ffffffff65");
            return;
        }
        qsizetype start = 0;
        switch (request.type) {
        case PacketType::Init:
            start = beginPacket(out, PacketType::Version);
            appendUint32(out, 3);
            break;
        case PacketType::Open:
            start = beginPacket(out, PacketType::Handle);
            appendUint32(out, request.id);
            appendString(out, "h");
            break;
        case PacketType::Fstat: {
            start = beginPacket(out, PacketType::Attrs);
            appendUint32(out, request.id);
            SftpAttributes attributes;
            if (announcesSize)
                attributes.size = content.size();
            appendAttributes(out, attributes);
            break;
        }
        case PacketType::Read: {
            // handle "h" (5 bytes), offset, length
            const qint64 offset = (qint64(uint32At(request.payload + 5)) << 32) | uint32At(request.payload + 9);
            const qint64 length = std::min<qint64>(uint32At(request.payload + 13), longestRead);
            if (offset >= content.size()) {
                start = beginPacket(out, PacketType::Status);
                appendUint32(out, request.id);
                appendUint32(out, StatusEof);
                appendString(out, "");
                appendString(out, "");
            } else {
                start = beginPacket(out, PacketType::Data);
                appendUint32(out, request.id);
                appendString(out, content.mid(offset, length));
            }
            break;
        }
        default:
            start = beginPacket(out, PacketType::Status);
            appendUint32(out, request.id);
            if (behaviour == Behaviour::RefuseWithMessage) {
                appendUint32(out, StatusFailure);
                appendString(out, "böse\r\nZeile");
            } else {
                appendUint32(out, StatusOk);
                appendString(out, "");
            }
            appendString(out, "");
            break;
        }
        endPacket(out, start);
    }

    QByteArray m_requests;
    QByteArray m_replies;
};

TEST(SftpChannelScripted, DownloadPlacesOutOfOrderAndShortRepliesByOffset)
{
    QTemporaryDir folder;
    const QString local = folder.filePath(QStringLiteral("lokal.bin"));
    for (const bool announcesSize : {true, false}) {
        SCOPED_TRACE(announcesSize);
        ScriptedServer server;
        server.content = test::patternBytes(300000, 6);
        server.announcesSize = announcesSize;
        SftpChannel channel(server);
        ASSERT_TRUE(channel.start().ok());
        qint64 moved = 0;
        const ftp::FtpResult result = channel.download(QStringLiteral("/f"), local, false, 0, moved);
        EXPECT_TRUE(result.ok()) << result.text.toStdString();
        EXPECT_EQ(moved, server.content.size());
        EXPECT_TRUE(test::readFile(local) == server.content);
        EXPECT_FALSE(channel.isBroken());
    }
}

// The CLOSE goes out right behind the last WRITE, without waiting for the WRITEs' answers; a
// refused WRITE still fails the upload, and the handle is closed once.
TEST(SftpChannelScripted, UploadSendsTheCloseBehindTheLastWrite)
{
    QTemporaryDir folder;
    const QString local = folder.filePath(QStringLiteral("lokal.bin"));
    const QByteArray content = test::patternBytes(100000, 3); // four WRITEs of at most 32 KiB
    ASSERT_TRUE(test::writeFile(local, content));
    const QList<PacketType> writesAndClose{PacketType::Write, PacketType::Write, PacketType::Write,
                                           PacketType::Write, PacketType::Close};
    struct Case
    {
        ScriptedServer::Behaviour behaviour;
        int code;
        qint64 moved;
    };
    for (const Case &item : {Case{ScriptedServer::Behaviour::Serve, 0, 100000},
                             Case{ScriptedServer::Behaviour::RefuseWithMessage, 550, 0}}) {
        SCOPED_TRACE(int(item.behaviour));
        ScriptedServer server;
        server.behaviour = item.behaviour;
        SftpChannel channel(server);
        ASSERT_TRUE(channel.start().ok());
        server.batches.clear();
        qint64 moved = -1;
        const ftp::FtpResult result =
            channel.upload(QStringLiteral("/f"), local, SftpChannel::UploadMode::Replace, 0, moved);
        EXPECT_EQ(result.ok() ? 0 : result.code, item.code) << result.text.toStdString();
        EXPECT_EQ(moved, item.moved);
        EXPECT_EQ(server.batches, (QList<QList<PacketType>>{{PacketType::Open}, writesAndClose}));
        EXPECT_FALSE(channel.isBroken());
    }
}

TEST(SftpChannelScripted, SilentServerTimesOut)
{
    ScriptedServer server;
    SftpChannel channel(server);
    ASSERT_TRUE(channel.start().ok());
    server.behaviour = ScriptedServer::Behaviour::Silent;
    int hookCalls = 0;
    ftp::WaitContext wait;
    wait.timeoutMs = 60;
    wait.waitHook = [&] { ++hookCalls; };
    channel.setWaitContext(wait);
    SftpAttributes attributes;
    const ftp::FtpResult result = channel.stat(QStringLiteral("/f"), attributes);
    EXPECT_EQ(result.code, ftp::kCodeTimedOut);
    EXPECT_EQ(result.text, QStringLiteral("428 Zeitüberschreitung"));
    EXPECT_GE(hookCalls, 3);
    EXPECT_TRUE(channel.isBroken());
}

TEST(SftpChannelScripted, MalformedReplyBreaksTheChannel)
{
    ScriptedServer server;
    SftpChannel channel(server);
    ASSERT_TRUE(channel.start().ok());
    server.behaviour = ScriptedServer::Behaviour::BrokenLength;
    EXPECT_EQ(channel.makeFolder(QStringLiteral("/d")).code, ftp::kCodeFailure);
    EXPECT_TRUE(channel.isBroken());
    const qint64 sent = channel.totalSent();
    EXPECT_EQ(channel.makeFolder(QStringLiteral("/e")).code, ftp::kCodeFailure);
    EXPECT_EQ(channel.totalSent(), sent);
}

TEST(SftpChannelScripted, ServerMessageIsAddedWithoutLineBreaks)
{
    ScriptedServer server;
    server.behaviour = ScriptedServer::Behaviour::RefuseWithMessage;
    SftpChannel channel(server);
    ASSERT_TRUE(channel.start().ok());
    const ftp::FtpResult result = channel.removeFile(QStringLiteral("/f"));
    EXPECT_EQ(result.code, 550);
    EXPECT_EQ(result.text, QStringLiteral("550 Vom Server abgelehnt (böse\\x0d\\x0aZeile)"));
    EXPECT_FALSE(channel.isBroken());
}

} // namespace
