#!/usr/bin/python3
"""A small FTP server with explicit TLS for the ways a TLS data connection can end.

It knows just enough FTP for a download: AUTH TLS, USER/PASS, PBSZ, PROT, TYPE, PWD, SIZE, PASV,
RETR, LIST, QUIT; one user whose files live in a root folder. How the data connection of RETR and
LIST ends is chosen with --ending:

  close-notify     all bytes, then the TLS close_notify, then the TCP close (the proper way)
  no-close-notify  all bytes, then a TCP close without close_notify (some servers do this)
  truncated        half of the bytes, then a TCP close without close_notify

Each is followed by "226". With --announce-size, the 150 reply of RETR names the size. It prints
"listening on <host> <port>" once it accepts connections. One client at a time.
"""

import argparse
import os
import socket
import ssl
import sys


class Session:
    def __init__(self, control, options, context):
        self.control = control
        self.options = options
        self.context = context
        self.reader = control.makefile("rb")
        self.protected = False
        self.passive = None

    def reply(self, text):
        self.control.sendall((text + "\r\n").encode("utf-8"))

    def secure_control(self):
        self.control = self.context.wrap_socket(self.control, server_side=True)
        self.reader = self.control.makefile("rb")

    def path(self, name):
        name = os.path.basename(name.strip()) if name.strip() else ""
        return os.path.join(self.options.root, name)

    def send_data(self, payload):
        connection, _ = self.passive.accept()
        self.passive.close()
        self.passive = None
        if self.protected:
            connection = self.context.wrap_socket(connection, server_side=True)
        ending = self.options.ending
        if ending == "truncated":
            payload = payload[: len(payload) // 2]
        connection.sendall(payload)
        if ending == "close-notify" and self.protected:
            connection = connection.unwrap()
        # shutdown on a TLS socket closes the TCP connection without close_notify
        connection.shutdown(socket.SHUT_RDWR)
        connection.close()

    def run(self):
        self.reply("220 Testserver bereit")
        while True:
            line = self.reader.readline()
            if not line:
                return
            command, _, argument = line.decode("utf-8", "replace").rstrip("\r\n").partition(" ")
            command = command.upper()
            if command == "AUTH":
                self.reply("234 TLS beginnt")
                self.secure_control()
            elif command == "USER":
                self.reply("331 Passwort bitte")
            elif command == "PASS":
                ok = argument == self.options.password
                self.reply("230 Angemeldet" if ok else "530 Falsches Passwort")
            elif command == "PBSZ":
                self.reply("200 PBSZ=0")
            elif command == "PROT":
                self.protected = argument.upper() == "P"
                self.reply("200 Schutz " + argument.upper())
            elif command == "TYPE":
                self.reply("200 Typ " + argument)
            elif command == "PWD":
                self.reply('257 "/"')
            elif command == "SIZE":
                path = self.path(argument)
                if os.path.isfile(path):
                    self.reply("213 %d" % os.path.getsize(path))
                else:
                    self.reply("550 Keine Datei")
            elif command == "PASV":
                self.passive = socket.socket()
                self.passive.bind((self.options.host, 0))
                self.passive.listen(1)
                port = self.passive.getsockname()[1]
                self.reply("227 Passiv (127,0,0,1,%d,%d)" % (port >> 8, port & 0xFF))
            elif command == "RETR":
                path = self.path(argument)
                if not os.path.isfile(path) or self.passive is None:
                    self.reply("550 Keine Datei")
                    continue
                with open(path, "rb") as file:
                    payload = file.read()
                if self.options.announce_size:
                    self.reply("150 Datenverbindung fuer %s (%d bytes)" % (argument, len(payload)))
                else:
                    self.reply("150 Datenverbindung offen")
                self.send_data(payload)
                self.reply("226 Uebertragung beendet")
            elif command == "LIST":
                if self.passive is None:
                    self.reply("425 Erst PASV")
                    continue
                names = sorted(os.listdir(self.options.root))
                listing = "".join(
                    "-rw-r--r-- 1 anna anna %d Jan 01 2024 %s\r\n"
                    % (os.path.getsize(os.path.join(self.options.root, name)), name)
                    for name in names)
                self.reply("150 Liste folgt")
                self.send_data(listing.encode("utf-8"))
                self.reply("226 Liste gesendet")
            elif command == "QUIT":
                self.reply("221 Tschuess")
                return
            else:
                self.reply("502 Nicht bekannt")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--password", default="geheim")
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--ending", choices=["close-notify", "no-close-notify", "truncated"], required=True)
    parser.add_argument("--announce-size", action="store_true")
    options = parser.parse_args()

    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(options.cert, options.key)

    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((options.host, options.port))
    listener.listen(4)
    print("listening on %s %d" % (options.host, options.port), flush=True)
    while True:
        control, _ = listener.accept()
        try:
            Session(control, options, context).run()
        except (OSError, ssl.SSLError) as error:
            print("session ended: %s" % error, flush=True)
        finally:
            control.close()


if __name__ == "__main__":
    sys.exit(main())
