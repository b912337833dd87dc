#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QThread;

namespace loftwing::test {

// An FTP server that replays a transcript, the way curl's test servers do: it accepts one
// control connection on 127.0.0.1 and works through the steps in order, in a thread of its own.
// One step per line ("#" lines and blank lines are skipped):
//
//   S: text          sends text + CR LF; %P1 %P2 stand for the passive port as two numbers,
//                    %PORT for the passive port
//   SLF: text        sends text + a bare LF
//   SRAW: text       sends text as it is, with \r \n \t \\ and \xNN escapes, no line end added
//   C: text          the next line the client sends must be exactly text (without CR LF);
//                    "C: PASS *" accepts any password
//   C~: regex        the next client line must match the regular expression
//   PASV             opens a passive data port (use %P1,%P2 or %PORT in the next S: line)
//   DATA-CONNECT     connects to the address of the client's last PORT or EPRT command
//   DATA-SEND: text  takes the data connection (accepting it when passive), sends text (escapes
//                    as SRAW) and closes it
//   DATA-SEND-SIZE: n  the same with n bytes of a fixed pattern (patternBytes)
//   DATA-RECV        takes the data connection and reads it until the client closes it
//   DATA-RECV-QUIET: ms  takes the data connection and reads it until nothing has come for ms
//                    milliseconds; the connection stays open, the bytes read so far are noted
//                    in dataMarks()
//   DATA-DROP        takes the data connection once data arrives on it and resets it unread
//   WAIT: ms         pauses
//   CLOSE            closes the control connection and ends the script
//   IDLE             does nothing more: the connection stays open until the client closes it
//
// A mismatch or a step that times out is recorded in failures() and ends the script with the
// connection closed. After the last step every further client line is a failure too.
// The start of a transcript: the greeting and a login as "anna" with the password "geheim".
inline constexpr char kScriptedLogin[] = "S: 220 Willkommen\n"
                                         "C: USER anna\n"
                                         "S: 331 Passwort bitte\n"
                                         "C: PASS geheim\n"
                                         "S: 230 Angemeldet\n";

class ScriptedFtpServer
{
public:
    explicit ScriptedFtpServer(const QString &transcript);
    ~ScriptedFtpServer();
    ScriptedFtpServer(const ScriptedFtpServer &) = delete;
    ScriptedFtpServer &operator=(const ScriptedFtpServer &) = delete;

    quint16 port() const;
    // Waits until the script has run to its end (true) or failed or the time is up (false).
    bool waitForEnd(int milliseconds = 5000) const;
    // What went wrong, one text per failure; empty when the client did what the script says.
    QStringList failures() const;
    // Every line the client sent, in order.
    QStringList received() const;
    // What the client sent over data connections.
    QByteArray dataReceived() const;
    // How many bytes had come over data connections at each DATA-RECV-QUIET step.
    QList<qsizetype> dataMarks() const;
    // The DATA-SEND-SIZE content: byte i is i * 7 + 3 (mod 256).
    static QByteArray patternBytes(qint64 size);

    struct State;

private:
    std::shared_ptr<State> m_state;
    QThread *m_thread = nullptr;
};

} // namespace loftwing::test
