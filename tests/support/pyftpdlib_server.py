#!/usr/bin/python3
"""An FTP server for the tests, built on pyftpdlib.

One user with full rights on a root folder; plain, explicit TLS (AUTH TLS/SSL) or implicit TLS;
and faults on request. It prints "listening on <host> <port>" once it accepts connections.

--fault takes one fault or several separated by commas. A fault may name the file or folder it
hits after an "@" (a path below the root, "/" separated, matched at the end of the server path);
without a name it hits every file. A file's upload to its temporary name (".NAME.loftwing-part")
counts as the file's own:

  refuse-stor[@path]   STOR answered "552" without reading the data
  drop-data[@path]     the data connection of a STOR closed after 4 KiB; the reply is 426
  drop-control[@path]  on STOR both connections end at once, without a reply
  cut-data[@path]      on STOR both connections end once 4 KiB arrived, without a reply, as when
                       the server dies in the middle of the upload (the part stays on the disk)
  size-lie[@path]      SIZE reports one byte more than the file holds
  refuse-mkd[@path]    MKD answered "550"
  drop-on-retr         on RETR both connections end at once, without a reply
  hostile-list         LIST and MLSD of the root folder answer with made-up entries whose names
                       try to lead out of a download's target ("../x", "a/b", "..", a name with a
                       line break, one with an escape character) besides one harmless file;
                       RETR of any name sends the six bytes "boese\n"
  short-retr[@path]    RETR sends the first half of the file and reports success (226)
  no-mlst              neither MLST nor MLSD: FEAT does not name MLST, so clients list with LIST
  slow                 every reply after the greeting delayed by --delay-ms
  login-at-user        USER of the known user is answered "230": logged in without a password,
                       and a PASS that follows is answered "503" (RFC 959 allows both)
  pass-202             the right PASS is answered "202" (superfluous, logged in) in place of 230
  links-as-folders     LIST shows a symbolic link to a folder as the folder itself, as servers on
                       shared hosts show "www -> ."; with no-mlst nothing tells the two apart
  no-rename-over       RNTO onto the name of an existing file answered "553" (the file stays)
  no-rename            RNFR answered "502": the server does not rename at all

--max-sessions-per-user N refuses a login with "530" while the user has N sessions logged in, as
hosting servers limit connections per account.
"""

import argparse
import logging
import socket
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

KINDS = ("refuse-stor", "drop-data", "drop-control", "cut-data", "size-lie", "refuse-mkd", "drop-on-retr", "slow",
         "hostile-list", "no-mlst", "short-retr", "login-at-user", "pass-202", "links-as-folders", "no-rename-over", "no-rename")

TEMPORARY_SUFFIX = ".loftwing-part"


def real_name(path):
    """The name a temporary upload name stands for; other paths as they are."""
    head, _, name = path.rpartition("/")
    if name.startswith(".") and name.endswith(TEMPORARY_SUFFIX) and len(name) > len(TEMPORARY_SUFFIX) + 1:
        name = name[1 : -len(TEMPORARY_SUFFIX)]
    return head + "/" + name

# The made-up root folder of hostile-list: (type, name).
HOSTILE_ENTRIES = [
    ("file", "../x"),
    ("dir", "../oben"),
    ("file", "a/b"),
    ("file", ".."),
    ("file", "neue\nzeile"),
    ("file", "farbe\x1b[31m"),
    ("file", "harmlos.txt"),
]
HOSTILE_BYTES = b"boese\n"


def parse_faults(text):
    """{kind: [targets]}; an empty target list hits everything."""
    faults = {}
    for item in filter(None, (part.strip() for part in (text or "").split(","))):
        if item == "none":
            continue
        kind, _, target = item.partition("@")
        if kind not in KINDS:
            raise SystemExit("unknown fault: " + kind)
        faults.setdefault(kind, [])
        if target:
            faults[kind].append(target.strip("/"))
    return faults


def add_faults(base, faults, delay_ms):
    """A handler class derived from base that shows the chosen faults."""

    def hits(kind, path):
        if kind not in faults:
            return False
        targets = faults[kind]
        normalised = real_name(path.replace("\\", "/"))
        return not targets or any(normalised.endswith("/" + target) for target in targets)

    class DroppingDTP(base.dtp_handler):
        """Ends the upload once 4 KiB arrived when asked to: its data connection, or both."""

        def handle_read(self):
            super().handle_read()
            if getattr(self.cmd_channel, "drop_data_pending", False) and self.tot_bytes_received >= 4096:
                self.cmd_channel.drop_data_pending = False
                self.transfer_finished = False
                self._resp = ("426 Verbindung unterbrochen; Übertragung abgebrochen.", logging.info)
                self.close()
            elif getattr(self.cmd_channel, "cut_pending", False) and self.tot_bytes_received >= 4096:
                self.cmd_channel.cut_pending = False
                self.transfer_finished = False
                self.cmd_channel.drop_connections()

        # The base class binds its reading function under this name too; the loop calls it.
        handle_read_event = handle_read

    class LinksAsFolders(base.abstracted_fs):
        """Lists what a link points to in its place."""

        def lstat(self, path):
            return self.stat(path)

    class FaultyHandler(base):
        dtp_handler = DroppingDTP
        if "links-as-folders" in faults:
            abstracted_fs = LinksAsFolders
        if "no-mlst" in faults:
            proto_cmds = {name: value for name, value in base.proto_cmds.items() if name not in ("MLST", "MLSD")}

        answering_pass = False

        def respond(self, resp, *args, **kwargs):
            if "slow" in faults and not resp.startswith("220"):
                time.sleep(delay_ms / 1000.0)
            if self.answering_pass and resp.startswith("230"):
                resp = "202" + resp[3:]
            return super().respond(resp, *args, **kwargs)

        def ftp_USER(self, line):
            if "login-at-user" in faults and not self.authenticated and self.authorizer.has_user(line):
                self.username = line
                self.handle_auth_success(self.authorizer.get_home_dir(line), "", "Angemeldet ohne Passwort.")
                return None
            return super().ftp_USER(line)

        def ftp_PASS(self, line):
            self.answering_pass = "pass-202" in faults
            try:
                return super().ftp_PASS(line)
            finally:
                self.answering_pass = False

        def drop_connections(self):
            # Both connections end at once, without a reply.
            if self.data_channel is not None:
                self.data_channel.close()
            self.socket.shutdown(socket.SHUT_RDWR)
            self.close()

        def ftp_STOR(self, file, mode="w"):
            if hits("refuse-stor", file):
                self.respond("552 Kein Platz mehr auf dem Server.")
                return None
            if hits("drop-control", file):
                self.drop_connections()
                return None
            self.drop_data_pending = hits("drop-data", file)
            self.cut_pending = hits("cut-data", file)
            return super().ftp_STOR(file, mode)

        def ftp_RNFR(self, path):
            if "no-rename" in faults:
                self.respond("502 Umbenennen ist hier nicht erlaubt.")
                return None
            return super().ftp_RNFR(path)

        def ftp_RNTO(self, path):
            if "no-rename-over" in faults and self.fs.lexists(path):
                self._rnfr = None
                self.respond("553 Die Datei gibt es schon.")
                return None
            return super().ftp_RNTO(path)

        def ftp_SIZE(self, path):
            if hits("size-lie", path) and self.fs.isfile(self.fs.realpath(path)):
                self.respond("213 %d" % (self.fs.getsize(path) + 1))
                return None
            return super().ftp_SIZE(path)

        def ftp_MKD(self, path):
            if hits("refuse-mkd", path):
                self.respond("550 Ordner anlegen ist hier verboten.")
                return None
            return super().ftp_MKD(path)

        def ftp_RETR(self, file):
            if "drop-on-retr" in faults:
                self.drop_connections()
                return None
            if "hostile-list" in faults:
                self.push_dtp_data(HOSTILE_BYTES, isproducer=False, cmd="RETR")
                return file
            if hits("short-retr", file) and self.fs.isfile(file):
                with open(file, "rb") as source:
                    data = source.read()
                self.push_dtp_data(data[: len(data) // 2], isproducer=False, cmd="RETR")
                return file
            return super().ftp_RETR(file)

        def hostile_root(self, path):
            return "hostile-list" in faults and self.fs.fs2ftp(path) == "/"

        def ftp_LIST(self, path):
            if not self.hostile_root(path):
                return super().ftp_LIST(path)
            lines = []
            for kind, name in HOSTILE_ENTRIES:
                perms = "drwxr-xr-x" if kind == "dir" else "-rw-r--r--"
                size = 4096 if kind == "dir" else len(HOSTILE_BYTES)
                lines.append("%s   1 anna     anna     %8d Mar 10  2025 %s\r\n" % (perms, size, name))
            self.push_dtp_data("".join(lines).encode("utf-8"), isproducer=False, cmd="LIST")
            return path

        def ftp_MLSD(self, path):
            if not self.hostile_root(path):
                return super().ftp_MLSD(path)
            lines = []
            for kind, name in HOSTILE_ENTRIES:
                size = 4096 if kind == "dir" else len(HOSTILE_BYTES)
                lines.append("type=%s;size=%d;modify=20250310140500; %s\r\n" % (kind, size, name))
            self.push_dtp_data("".join(lines).encode("utf-8"), isproducer=False, cmd="MLSD")
            return path

    return FaultyHandler


def limit_sessions(base, limit):
    """A handler class derived from base that refuses PASS while the user has `limit` sessions."""
    sessions = {}

    class LimitedHandler(base):
        counted = None

        def ftp_PASS(self, line):
            if self.username and sessions.get(self.username, 0) >= limit:
                self.respond("530 Zu viele Verbindungen für diesen Benutzer.")
                self.username = ""
                return None
            return super().ftp_PASS(line)

        def on_login(self, username):
            sessions[username] = sessions.get(username, 0) + 1
            self.counted = username
            return super().on_login(username)

        def on_disconnect(self):
            if self.counted is not None:
                sessions[self.counted] -= 1
                self.counted = None
            return super().on_disconnect()

    return LimitedHandler


def implicit_tls(base):
    """TLS from the first byte: the handshake comes before the greeting."""

    class ImplicitHandler(base):
        def handle(self):
            self.secure_connection(self.ssl_context)

        def handle_ssl_established(self):
            base.handle(self)

    return ImplicitHandler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", default="anna")
    parser.add_argument("--password", default="geheim")
    parser.add_argument("--tls", choices=["none", "explicit", "implicit"], default="none")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--fault", default="none")
    parser.add_argument("--delay-ms", type=int, default=300)
    parser.add_argument("--quiet", action="store_true", help="log warnings only (benchmarks)")
    parser.add_argument("--max-sessions-per-user", type=int, default=0)
    parser.add_argument("--passive-ports", help="FIRST-LAST: the ports passive data connections use")
    options = parser.parse_args()
    if options.quiet:
        logging.basicConfig(level=logging.WARNING)

    authorizer = DummyAuthorizer()
    authorizer.add_user(options.user, options.password, options.root, perm="elradfmwMT")

    if options.tls == "none":
        handler = FTPHandler
    else:
        class Tls(TLS_FTPHandler):
            certfile = options.cert
            keyfile = options.key
        handler = Tls
        if options.tls == "implicit":
            handler = implicit_tls(handler)
    handler = add_faults(handler, parse_faults(options.fault), options.delay_ms)
    if options.max_sessions_per_user > 0:
        handler = limit_sessions(handler, options.max_sessions_per_user)
    handler.authorizer = authorizer
    handler.banner = "pyftpdlib bereit"
    if options.passive_ports:
        first, _, last = options.passive_ports.partition("-")
        handler.passive_ports = range(int(first), int(last) + 1)
    # A wrong password is answered at once, not after pyftpdlib's usual three seconds.
    handler.auth_failed_timeout = 0

    server = FTPServer((options.host, options.port), handler)
    print("listening on %s %d" % (options.host, options.port), flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    sys.exit(main())
