#pragma once

#include <QString>

namespace loftwing::typedcommand {

// Why a command the user typed for the server is not sent, as the German message the window
// shows; empty when it may go. A typed command travels on the control connection beside the
// program's own requests, so commands are refused that would leave the connection in a state the
// program does not know of: those that open or expect a data connection (LIST, RETR, STOR, PASV,
// ...), change the transfer type or the protection, log in anew, or change the folder behind the
// program's back. Line breaks and NUL would add further commands to the line and are refused too.
QString refusalOf(const QString &command);

} // namespace loftwing::typedcommand
