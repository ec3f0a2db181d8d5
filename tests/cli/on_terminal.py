#!/usr/bin/env python3
"""on_terminal.py COLUMNS LOG CMD...: runs CMD with its standard input and error on a
pseudo-terminal COLUMNS wide and its standard output where this script's goes; writes what the
terminal received to LOG and exits with CMD's status. Then checks that no line drawn on the
terminal (the text between carriage returns and line feeds) is wider than COLUMNS - 1, counting
East Asian wide characters as two columns, and exits 3 when one is."""
import fcntl
import os
import struct
import subprocess
import sys
import termios
import unicodedata


def columns_of(text):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


def main():
    columns, log, command = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
    child = subprocess.Popen(command, stdin=slave, stderr=slave)
    os.close(slave)
    received = b""
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO once the child has closed the terminal
            break
        if not chunk:
            break
        received += chunk
    status = child.wait()
    with open(log, "wb") as out:
        out.write(received)
    text = received.decode("utf-8", "replace").replace("\r\n", "\n")
    for line in text.replace("\r", "\n").split("\n"):
        if columns_of(line) > columns - 1:
            print(f"on_terminal.py: a line of {columns_of(line)} columns on a terminal of "
                  f"{columns}: {line!r}", file=sys.stderr)
            return 3
    return status


sys.exit(main())
