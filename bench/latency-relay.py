#!/usr/bin/env python3
"""A TCP relay that holds every byte back for a while in each direction, to try an FTP client
against a distant server on one machine where the kernel has no netem queueing discipline.

It listens on --listen at each of --ports and forwards to the same port at --target: the control
port and the server's whole passive port range, so that a client which takes the data address
from the control connection (and ignores the one in the 227 reply) goes through the relay for the
data connections too. Bytes are delayed by --delay-ms each way, so a request and its reply take
twice that. The TCP handshake itself is not delayed (it completes in the kernel before the relay
sees the connection): a client that waits for its data connection to be established saves one
round trip per connection here that a real link would cost.

It prints "relaying" once every port listens and runs until it is killed.
"""

import argparse
import asyncio
import sys


async def pump(reader, writer, delay):
    """Copies reader to writer, each piece written delay seconds after it was read; passes the
    end of the stream on as a half close, also delayed."""
    loop = asyncio.get_running_loop()
    pieces = asyncio.Queue()

    async def read_side():
        while True:
            data = await reader.read(65536)
            await pieces.put((loop.time() + delay, data))
            if not data:
                return

    async def write_side():
        while True:
            due, data = await pieces.get()
            wait = due - loop.time()
            if wait > 0:
                await asyncio.sleep(wait)
            if not data:
                if writer.can_write_eof():
                    writer.write_eof()
                return
            writer.write(data)
            await writer.drain()

    try:
        await asyncio.gather(read_side(), write_side())
    except (ConnectionError, OSError):
        writer.close()


def handler(target, port, delay):
    async def relay(client_reader, client_writer):
        try:
            server_reader, server_writer = await asyncio.open_connection(target, port)
        except OSError:
            client_writer.close()
            return
        await asyncio.gather(pump(client_reader, server_writer, delay), pump(server_reader, client_writer, delay),
                             return_exceptions=True)
        for writer in (client_writer, server_writer):
            writer.close()

    return relay


def parse_ports(text):
    ports = []
    for part in text.split(","):
        first, _, last = part.partition("-")
        ports.extend(range(int(first), int(last or first) + 1))
    return ports


async def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--listen", default="127.0.0.2")
    parser.add_argument("--target", default="127.0.0.1")
    parser.add_argument("--ports", required=True, help="e.g. 2121,40000-40199")
    parser.add_argument("--delay-ms", type=float, default=10.0)
    arguments = parser.parse_args()
    delay = arguments.delay_ms / 1000.0
    servers = [await asyncio.start_server(handler(arguments.target, port, delay), arguments.listen, port)
               for port in parse_ports(arguments.ports)]
    print("relaying", flush=True)
    await asyncio.gather(*(server.serve_forever() for server in servers))


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        sys.exit(0)
