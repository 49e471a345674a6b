#!/usr/bin/env python3
"""An SMTP server on loopback that accepts every message and keeps it as a file
(scripts/test-thunderbird.sh). It listens on a free port of 127.0.0.1, writes that port to
PORT-FILE once it accepts connections, and stores each message it is given as FOLDER/NNN.eml,
exactly as it arrived, dot-stuffing undone; a message appears under its name whole (written
beside it first, then renamed). It serves one connection at a time and ends on SIGTERM or after
--lifetime seconds.

    smtp-sink.py [--lifetime SECONDS] PORT-FILE FOLDER
"""
import argparse
import os
import signal
import socket
import sys
import time


def serve(connection, folder, count):
    stream = connection.makefile("rwb", buffering=0)

    def reply(line):
        stream.write(line.encode("ascii") + b"\r\n")

    reply("220 127.0.0.1 sink ready")
    while True:
        line = stream.readline()
        if not line:
            return count
        verb = line.strip().split(b" ", 1)[0].upper()
        if verb == b"EHLO":
            reply("250-127.0.0.1")
            reply("250-8BITMIME")
            reply("250-SMTPUTF8")
            reply("250 SIZE 33554432")
        elif verb in (b"HELO", b"MAIL", b"RCPT", b"RSET", b"NOOP"):
            reply("250 OK")
        elif verb == b"DATA":
            reply("354 end with <CRLF>.<CRLF>")
            lines = []
            while True:
                data = stream.readline()
                if not data:
                    return count
                if data in (b".\r\n", b".\n"):
                    break
                lines.append(data[1:] if data.startswith(b".") else data)
            count += 1
            path = os.path.join(folder, "%03d.eml" % count)
            with open(path + ".part", "wb") as message:
                message.write(b"".join(lines))
            os.rename(path + ".part", path)
            reply("250 OK stored as %03d.eml" % count)
        elif verb == b"QUIT":
            reply("221 bye")
            return count
        else:
            reply("502 not implemented")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--lifetime", type=float, default=900)
    parser.add_argument("port_file")
    parser.add_argument("folder")
    arguments = parser.parse_args()

    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(4)
    with open(arguments.port_file + ".part", "w") as port_file:
        port_file.write("%d\n" % server.getsockname()[1])
    os.rename(arguments.port_file + ".part", arguments.port_file)

    deadline = time.monotonic() + arguments.lifetime
    count = 0
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            return
        server.settimeout(left)
        try:
            connection, _ = server.accept()
        except socket.timeout:
            return
        with connection:
            # A client that stops talking does not hold the sink past its lifetime.
            connection.settimeout(max(1.0, deadline - time.monotonic()))
            try:
                count = serve(connection, arguments.folder, count)
            except (socket.timeout, ConnectionError):
                pass


if __name__ == "__main__":
    main()
