#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace loftwing::ftp {

// How the control and data connections reach the server.
enum class ConnectionType {
    Direct,   // straight to the server; passive or active data connections
    FtpProxy,    // through an FTP proxy: "USER user@host[:port]" to ProxyServer:ProxyPort
    Socks4,
    Socks4A,
    Socks5,
    Socks5NoAuth, // SOCKS 5 without user name and password
};

enum class SslType {
    None,
    AuthTls,  // explicit: "AUTH TLS" on the plain control connection
    AuthSsl,  // explicit: "AUTH SSL"
    Implicit, // implicit: TLS from the first byte
};

// Every blocking request of the client, by the protocol request it makes; requestDone() names
// the one that ended, and debug lines use these names.
enum class FtpRequest {
    Open,           // open()
    Login,          // logIn(): USER, then PASS or ACCT as the server asks
    Auth,           // logIn() with TLS chosen: AUTH, the handshake, PBSZ and PROT
    Type,           // setType()
    Cwd,            // changeDirectory()
    Pwd,            // printDirectory()
    Size,           // size()
    Mkd,            // makeDirectory()
    Rmd,            // removeDirectory()
    Dele,           // deleteFile()
    Rename,         // rename()
    Put,            // store()
    RestPut,        // store() resuming
    Append,         // store() appending
    Get,            // retrieve()
    RestGet,        // retrieve() resuming
    Dir,            // list()
    DirAll,         // list() with "LIST -a"
    MachineList,    // machineList(): MLSD
    Feat,           // features()
    Syst,           // system()
    Quote,          // raw()
    ConnectionTest, // testConnection()
    Abort,          // abort()
    Quit,           // quit()
};

// The client's connection state. Every change goes through FtpClient::setState, which can log it.
enum class FtpState {
    Closed,           // no control connection
    Lookup,           // resolving the server's (or proxy's) name
    Connecting,       // TCP (and SOCKS) connection being made
    Connected,        // the TCP connection is up
    AwaitingGreeting, // waiting for the server's 220
    Ready,            // connected, no request running
    WaitingReply,     // a command was sent, its reply is awaited
    Transferring,     // a data connection moves a file or a listing
};

// How to reach and log in to the server, named after the component's properties. What a request
// works on (paths, local files, options) travels as its arguments. Ports are texts because the
// proxy login treats "21" and "ftp" alike.
struct FtpSettings
{
    QString hostName;
    QString port = QStringLiteral("21");
    QString userName;
    QString password;
    QString account;
    bool passive = true;
    int timeout = 30;              // seconds; 0 means 30
    int timeoutMilliseconds = 0;   // when above 0, replaces timeout (short waits in tests)
    quint16 dataPortRangeStart = 0; // active mode listening ports; 0 and 0: any
    quint16 dataPortRangeEnd = 0;
    ConnectionType connectionType = ConnectionType::Direct;
    QString proxyServer;
    QString proxyPort = QStringLiteral("21");
    QString socksServer;
    QString socksPort = QStringLiteral("1080");
    QString socksUser;
    QString socksPassword;
    bool bandwidthControl = false;
    qint64 bandwidthLimit = 0;   // bytes per second
    int bandwidthSampling = 1000; // milliseconds
    SslType sslType = SslType::None;
    // SHA-256 fingerprints ("AB:CD:...", any letter case, colons optional) of certificates the
    // user trusted for this project although they could not be verified.
    QStringList trustedFingerprints;

    int effectiveTimeoutMs() const
    {
        if (timeoutMilliseconds > 0)
            return timeoutMilliseconds;
        return (timeout > 0 ? timeout : 30) * 1000;
    }
};

// The server certificate as shown to the user when it could not be verified.
struct CertificateInfo
{
    QString subject;
    QString issuer;
    QString sha256Fingerprint; // upper-case hex pairs joined by ":"
    QDateTime validFrom;
    QDateTime validTo;
    QStringList problems;      // why verification failed, one text per error
};

// Asked when the server's certificate fails verification and its fingerprint is not among the
// trusted ones. The window program asks the user; loftwing-cli answers no.
class CertificateTrust
{
public:
    virtual ~CertificateTrust() = default;
    virtual bool trustCertificate(const CertificateInfo &certificate) = 0;
};

// The representation type of TYPE: "TYPE A" or "TYPE I".
enum class TransferType { Ascii, Binary };

// How store() sends a file.
struct StoreOptions
{
    enum class Mode {
        Replace, // STOR: the server's file is replaced
        Resume,  // REST, then STOR: the upload continues where the server's file ends
        Append,  // APPE: the whole local file is added to the server's file
    };
    Mode mode = Mode::Replace;
    // Resume only: the byte the upload continues from; negative asks the server (SIZE), and a
    // file the server does not know starts at 0.
    qint64 resumeAt = -1;
};

// How retrieve() fetches a file.
struct RetrieveOptions
{
    // REST first: the local file is cut to resumeAt and continued; a negative resumeAt continues
    // after the local file's present size.
    bool resume = false;
    qint64 resumeAt = -1;
};

// How list() asks for a listing.
struct ListOptions
{
    bool all = false;       // "LIST -a": hidden entries too
    bool showLines = false; // each line of the listing also comes as a display line
};

// The outcome of one step: code 0 is success, otherwise an FTP reply code, 427 (user abort),
// 428 (timeout) or a Winsock number, with the text that goes with it.
struct FtpResult
{
    int code = 0;
    QString text;
    // A failure that another attempt cannot mend although its code would allow one: a local file
    // that cannot be read or written, a certificate that was not trusted.
    bool permanent = false;

    bool ok() const { return code == 0; }
    static FtpResult success() { return {}; }
    static FtpResult permanentFailure(int code, const QString &text) { return {code, text, true}; }
};

// Codes of the client's own failures.
inline constexpr int kCodeFailure = 426;    // broken data stream, protocol violation, TLS
inline constexpr int kCodeAborted = 427;    // the abort flag was set
inline constexpr int kCodeTimedOut = 428;   // no reply or data within the timeout
inline constexpr int kCodeBadArgument = 501; // a name or argument holding CR, LF or NUL

QString requestName(FtpRequest request);
QString stateName(FtpState state);

} // namespace loftwing::ftp
