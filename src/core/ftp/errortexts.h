#pragma once

#include <QAbstractSocket>
#include <QHostInfo>
#include <QString>

#include <span>

namespace loftwing::ftp {

// The German text of an FTP reply code or a Winsock error number, with its tip when asked:
// "! 530 Der Server erkennt ....\r\nTip: ...". Unknown codes give "! Unbekannter Fehler : " + code.
QString errorText(int code, bool withTip);

// One row of the error text table: the code and its text, "description|tip" or just a description.
struct ErrorTextEntry
{
    quint16 code;
    const char16_t *text;
};

// The whole table in its fixed order; errorText uses the first row with a matching code.
std::span<const ErrorTextEntry> errorTextTable();

// The Winsock error number that stands for a socket error (refused 10061, timed out 10060,
// reset 10054, network unreachable 10051, host unreachable 10065, host not found 11001, ...),
// so that the error texts and tips apply on Linux too.
int winsockError(QAbstractSocket::SocketError error);
// The same for a failed name lookup: 11001 when the name is unknown, 11002 (a failure the name
// server may not have the last word on: no answer, no network) for everything else.
int winsockError(QHostInfo::HostInfoError error);

} // namespace loftwing::ftp
