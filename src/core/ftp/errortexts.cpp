/*
 * Turns numeric error codes into the texts the user sees. errorText looks a code up in a fixed
 * table and formats it with its number and, if asked for, the tip that follows the bar. The two
 * winsockError overloads map Qt's host lookup and socket errors onto Winsock numbers, so that
 * those errors are shown through the same table. A code with no row, 10000 among them, yields the
 * unknown-error text with its number.
 */
#include "core/ftp/errortexts.h"

#include <array>

namespace loftwing::ftp {

namespace {

// FTP reply codes (including 427 user abort and 428 time-out of our own requests), Winsock
// numbers (10004 and up; 11001 to 11004 for name lookups) and 20015, the SOCKS 5 server refusing
// user or password. Order and wording are fixed: the texts are what the user has always seen,
// typing errors included. A "|" separates the description from the tip; "\n" is a line break
// inside a text.
constexpr std::array<ErrorTextEntry, 80> kErrorTexts{{
    {110, u"Dateimarke"},
    {120, u"Server bereit in wenigen Minuten|Warten Sie einige Minuten und versuchen Sie es dann "
          u"nochmal"},
    {125, u"Datenkanal geöffnet, Übertragung beginnt"},
    {150, u"Datei gefunden, versuche Datenkanal zu öffnen"},
    {200, u"Kammnado OK"},
    {202, u"Das vom FTP-Protokoll definierte Kommando wird von diesem Server nicht unterstützt"},
    {211, u"Systemstatus"},
    {212, u"Status eines Verzeichnisses"},
    {213, u"Status einer Datei"},
    {214, u"Hilfetext im Rest der Antwort"},
    {215, u"Server-Betriebssystem"},
    {220, u"Server bereit für neuen Benutzer"},
    {225, u"Datenkanal geöffnet"},
    {226, u"Übertragung beendet. Datenkanal wird geschlossen"},
    {227, u"Server geht in passiven Modus : Der Server öffnet keine Datenverbindung mehr und "
          u"wartet auf auf Verbindungsaufbau durch das FTP-Programm"},
    {230, u"Neuer Benutzer wurde angemeldet"},
    {250, u"Dateioperation ausgeführt"},
    {257, u"Verzeichnis erzeugt"},
    {331, u"Benutzername erkannt, Password wird benötigt"},
    {332, u"Login nur mit Benutzerkonto möglich : Benutzername und Passwort reichen nicht aus, der "
          u"Anwender benötigt zudem ein Benutzerkonto"},
    {350, u"Weitere Information zur Ausführung der gefordeten Dateioperation benötigt : Es muß "
          u"nach RNFR ein RNTO folgen"},
    {421, u"Server bzw. Dienst nicht verfügbar : Die FTP-Sitzung wurde vom Server beendet"},
    {425, u"Datenverbindung kann nicht hergestellt werden"},
    {426, u"Übertragung abgebrochen : Während der Datenübertragung ist ein Fehler aufgetreten"},
    {427, u"Abbruch durch Anwender"},
    {428, u"Zeitüberschreitung"},
    {450, u"Datei oder Verzeichnis ist nicht vorhanden oder darf vom Anwender nicht angefordert "
          u"werden"},
    {451, u"Der Server konnte die Dateioperation nicht ausführen"},
    {452, u"Beim Upload einer Datei verfügte der Server nicht über genügend Platz auf der "
          u"Festplatte|Prüfen Sie, ob Ihr erlaubtes Homepage-Speichervolumen überschritten wurde!"},
    {500, u"Das Kommando wurde falsch angegeben oder wird vom Server nicht unterstützt"},
    {501, u"Ein Kommandoparameter ist falsch"},
    {502, u"Dieser Befehl wird vom Server nicht unterstützt"},
    {503, u"Falsche Kommandoreihenfolge : z.B. zuerst PW und dann Name"},
    {504, u"Parameter nicht erlaubt : Der über TYPE,MODE oder STRI eingestellte "
          u"Übertragungsparameter wird vom Server nicht unterstützt"},
    {530, u"Der Server erkennt den Benutzernamen und/oder das Passwort nicht an|Prüfen Sie die "
          u"Screibweise beider Angaben"},
    {532, u"Ablegen von Dateien nur mit Benutzerkonto möglich"},
    {550, u"Aktion nicht ausgeführt"},
    {551, u"Aktion nicht ausgeführt"},
    {552, u"Speicherplatz auf dem Server reicht nicht|Prüfen Sie, ob Ihr erlaubtes "
          u"Homepage-Speichervolumen überschritten wurde!"},
    {553, u"Ungültiger Dateiname"},
    {554, u"Die Datenübertragung kann aufgrund einer fehlerhaften Dateipositions-Angabe nicht "
          u"wieder aufgenommen werden"},
    {555, u"Bei APPE stimmen die Werte für TYPE und STRU nicht mit der Datei auf dem Server überein"},
    {600, u"Keine Verbindung zum Server"},
    {10004, u"Die Durchführung ist abgebrochen"},
    {10013, u"Die angeforderte Adresse ist eine Broadcastadress, aber es ist kein Marker gesetzt"},
    {10014, u"Ungültiges Argument"},
    {10022, u"Kein Anschluß, ungültige Adresse oder Liste wurde vorher nicht zur Annahme aufgerufen"},
    {10024, u"Keine weiteren Datei-Descriptoren verfügbar, Annahmeschlange ist leer"},
    {10035, u"Anschluß ist gesperrt und die angegeben Durchführung wird blockiert"},
    {10036, u"Eine blockende Winsock-Durchführung läuft"},
    {10037, u"Die Durchführung ist beendet. Es läuft keine blockende Durchführung"},
    {10038, u"Der Descriptor ist kein Socket"},
    {10040, u"Bestimmungsadresse gefordert"},
    {10041, u"Das Datagram ist zu groß, es paßt nicht in den Puffer und ist gekürzt"},
    {10042, u"Option unbekannt oder nicht unterstützt"},
    {10043, u"Der angegeben Port wird nicht unterstützt"},
    {10044, u"Sockettyp wird in dieser Adressfamilie nicht unterstützt"},
    {10045, u"Socket ist kein Typ, der verbindungsorientierten Service unterstützt"},
    {10047, u"Adressenfamilie wird nicht unterstützt"},
    {10048, u"Adresse wird gerade verwendet"},
    {10049, u"Adresse ist nicht von der lokalen Maschine verfügbar"},
    {10050, u"Das Untersystem des Netwerks ist fehlgeschlagen"},
    {10051, u"Die Zieladresse kann zur Zeit von Ihrem PC nicht erreicht werden|Prüfen Sie in der "
            u"Projektverwaltung die Angabe des Servernamens oder der IP-Adresse"},
    {10052, u"Verbindung pausiert, wenn SO_KEEPALIVE gesetzt wird"},
    {10053, u"Verbindung wurde durch Pause oder anderen Fehler abgebrochen"},
    {10054, u"Die Verbindung wurde von der Remote-Seite zurückgesetzt"},
    {10055, u"Kein Puffer verfügbar"},
    {10056, u"Socket ist bereits verbunden"},
    {10057, u"Socket ist nicht verbunden"},
    {10058, u"Socket wurde unterbrochen"},
    {10060, u"Der Verbindungsversuch pausiert|Der Server ist zur Zeit überlastet. Sie können nur "
            u"warten!\nDieser Fehler kann auch durch einen Proxy verursacht werden"},
    {10061, u"Die Verbindung wurde abgewiesen"},
    {10065, u"Die Zieladresse kann zur Zeit von Ihrem PC nicht erreicht werden|Prüfen Sie in der "
            u"Projektverwaltung die Angabe des Servernamens oder der IP-Adresse"},
    {10201, u"Socket wurde für dieses Objekt bereits erzeugt"},
    {10202, u"Socket wurde für dieses Objekt nicht erzeugt"},
    {11001, u"Bestätigungsantwort: Server nicht gefunden|Die Angabe Servername ist nicht "
            u"richtig.\nBitte überprüfen Sie Ihre Angaben unter Projekte / Projektverwaltung / FTP "
            u"Server"},
    {11002, u"Nicht Bestätigungsantwort: Host nicht gefunden|Die Angabe Server Name ist nicht "
            u"richtig.\nBitte überprüfen Sie Ihre Angaben unter Projekte / Projektverwaltung/FTP "
            u"Server"},
    {11003, u"Keine erkennbaren Fehler"},
    {11004, u"Ungültiger Name"},
    {20015, u"Socks5 Proxy meldet ungültigen Benutzername bzw. falsches Passwort|Setzten Sie sich "
            u"mit Ihrem Netzwerk-Administrator in Verbindung"},
}};

// Codes from here on are Winsock numbers and are shown with "Winsock meldet".
constexpr quint16 kFirstWinsockCode = 10000;

} // namespace

// A read-only view of the static array, valid for as long as the program runs.
std::span<const ErrorTextEntry> errorTextTable()
{
    return kErrorTexts;
}

// Searches the 80 rows one after the other and formats the first row whose code matches; withTip
// only makes a difference for rows whose text holds a bar.
QString errorText(int code, bool withTip)
{
    // Codes travel as 16-bit values, as in the table.
    const quint16 key = static_cast<quint16>(code);
    // The number is printed from the truncated key, so a code of 65736 is both looked up and shown
    // as 200.
    const QString number = QString::number(key);

    // Every match returns from inside the loop; leaving the loop means that no row holds the key.
    for (const ErrorTextEntry &entry : kErrorTexts) {
        if (entry.code != key)
            continue;

        const QString text = QString::fromUtf16(entry.text);
        // Only the first bar splits the text: "A|B" gives the description "A" and the tip "B", and
        // a row without a bar has no tip.
        const qsizetype bar = text.indexOf(u'|');
        // bar + 1 skips the bar itself; a bar at the very end leaves an empty tip, which the check
        // below treats as no tip.
        const QString description = bar < 0 ? text : text.left(bar);
        const QString tip = bar < 0 ? QString() : text.mid(bar + 1);

        // FTP codes get three places ("! 200"), and codes from 10000 on get the Winsock prefix and
        // five places ("! Winsock meldet : 10061"). 20015 falls on the Winsock side too. Every
        // code in the table already has that many digits.
        QString result = key < kFirstWinsockCode
                             ? QStringLiteral("! ") + number.rightJustified(3, u' ')
                             : QStringLiteral("! Winsock meldet : ") + number.rightJustified(5, u' ');
        // The description ends with a full stop: 425 gives "! 425 Datenverbindung kann nicht
        // hergestellt werden.".
        result += u' ' + description + u'.';
        // The tip goes on a line of its own after CR LF, and any line breaks inside the tip stay
        // as the table has them.
        if (withTip && !tip.isEmpty())
            result += QStringLiteral("\r\nTip: ") + tip + u'.';
        return result;
    }
    // A code with no row, for example 999, gives "! Unbekannter Fehler : 999", with no padding and
    // no tip.
    return QStringLiteral("! Unbekannter Fehler : ") + number;
}

// Only HostNotFound gives 11001; every other lookup result, NoError and UnknownError included,
// gives 11002.
int winsockError(QHostInfo::HostInfoError error)
{
    return error == QHostInfo::HostNotFound ? 11001 : 11002;
}

// Maps each Qt socket error onto the Winsock number whose row describes it, so the user sees the
// table's texts whatever the socket layer reports; several Qt errors share one number.
int winsockError(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
    // Proxy errors get the same number as the matching error on a direct connection, so a refused
    // proxy reads as a refused server.
    case QAbstractSocket::ProxyConnectionRefusedError:
        return 10061; // connection refused
    case QAbstractSocket::RemoteHostClosedError:
    case QAbstractSocket::ProxyConnectionClosedError:
        return 10054; // reset by the peer
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::ProxyNotFoundError:
        // A proxy that cannot be found is shown as a server that cannot be found, with the tip to
        // check the server name in the project settings.
        return 11001; // host not found
    case QAbstractSocket::SocketAccessError:
        return 10013; // access denied
    case QAbstractSocket::SocketResourceError:
        return 10055; // no buffer space
    case QAbstractSocket::SocketTimeoutError:
    // Both kinds of time-out reach 10060, whose tip says that the server may be overloaded or that
    // a proxy may be the cause.
    case QAbstractSocket::ProxyConnectionTimeoutError:
        return 10060; // timed out
    case QAbstractSocket::DatagramTooLargeError:
        return 10041; // the row whose text speaks of a datagram too large for the buffer
    case QAbstractSocket::NetworkError:
        // Qt reports both "network unreachable" and "host unreachable" this way; 10051 and 10065
        // carry the same text and tip.
        return 10051;
    case QAbstractSocket::AddressInUseError:
        return 10048; // address in use
    case QAbstractSocket::SocketAddressNotAvailableError:
        return 10049; // address not available
    case QAbstractSocket::UnsupportedSocketOperationError:
        return 10047; // Qt's example is a system without IPv6: address family not supported
    case QAbstractSocket::UnfinishedSocketOperationError:
        return 10036; // an operation is still in progress
    case QAbstractSocket::ProxyAuthenticationRequiredError:
        return 20015; // the proxy refused user or password
    // The SSL failures and the proxy protocol error have no row of their own and are shown as a
    // connection broken off by another error.
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
    case QAbstractSocket::ProxyProtocolError:
        return 10053; // connection ended by another error
    case QAbstractSocket::OperationError:
        return 10057; // not connected
    case QAbstractSocket::TemporaryError:
        return 10035; // would block
    // UnknownSocketError leaves the switch and reaches the fallback below, and so would any
    // enumerator not listed, because the switch has no default.
    case QAbstractSocket::UnknownSocketError:
        break;
    }
    // The base of the Winsock numbers: no row, shown as an unknown error with its number.
    return 10000;
}

} // namespace loftwing::ftp
