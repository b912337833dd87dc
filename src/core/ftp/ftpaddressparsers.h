#pragma once

#include <QHostAddress>
#include <QString>

#include <optional>

namespace loftwing::ftp {

// What a 227 reply names: the address (only reported, never connected to: the data connection
// goes to the control connection's peer) and the port.
struct PassiveAddress
{
    QHostAddress address;
    quint16 port = 0;
};

// The six numbers "h1,h2,h3,h4,p1,p2" of a 227 reply, found anywhere in the text (with or without
// parentheses), each 0 to 255; a port of 0 is refused.
std::optional<PassiveAddress> parsePassiveReply(const QString &replyLine);

// The port of a 229 reply "(|||port|)": the first "(" is followed by the same delimiter (any
// printable character but a digit) three times, the port 1 to 65535, the delimiter and ")".
std::optional<quint16> parseExtendedPassiveReply(const QString &replyLine);

// "h1,h2,h3,h4,p1,p2" for PORT; empty when the address is not IPv4.
QString portArgument(const QHostAddress &address, quint16 port);

// "|1|a.b.c.d|port|" or "|2|ipv6|port|" for EPRT.
QString extendedPortArgument(const QHostAddress &address, quint16 port);

// The port of a connection setting: a number 1 to 65535, or "ftp" for 21. 0 when invalid.
quint16 parsePortSetting(const QString &text);

} // namespace loftwing::ftp
