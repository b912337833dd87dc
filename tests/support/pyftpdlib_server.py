#!/usr/bin/python3
"""An FTP server for the tests, built on pyftpdlib.

One user with full rights on a root folder; plain, explicit TLS (AUTH TLS/SSL) or implicit TLS;
and faults on request: a refused STOR, a dropped connection, slow replies. It prints
"listening on <host> <port>" once it accepts connections.
"""

import argparse
import socket
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer


def add_faults(base, fault, delay_ms):
    """A handler class derived from base that shows the chosen fault."""

    class FaultyHandler(base):
        def respond(self, resp, *args, **kwargs):
            if fault == "slow" and not resp.startswith("220"):
                time.sleep(delay_ms / 1000.0)
            return super().respond(resp, *args, **kwargs)

        def ftp_STOR(self, file, mode="w"):
            if fault == "refuse-stor":
                self.respond("552 Kein Platz mehr auf dem Server.")
                return None
            return super().ftp_STOR(file, mode)

        def ftp_RETR(self, file):
            if fault == "drop-on-retr":
                # Both connections end at once, without a reply.
                if self.data_channel is not None:
                    self.data_channel.close()
                self.socket.shutdown(socket.SHUT_RDWR)
                self.close()
                return None
            return super().ftp_RETR(file)

    return FaultyHandler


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
    parser.add_argument("--fault", choices=["none", "refuse-stor", "drop-on-retr", "slow"], default="none")
    parser.add_argument("--delay-ms", type=int, default=300)
    options = parser.parse_args()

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
    handler = add_faults(handler, options.fault, options.delay_ms)
    handler.authorizer = authorizer
    handler.banner = "pyftpdlib bereit"

    server = FTPServer((options.host, options.port), handler)
    print("listening on %s %d" % (options.host, options.port), flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    sys.exit(main())
