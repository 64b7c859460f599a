#!/usr/bin/python3
"""Runs a command with its standard error on a pseudo-terminal (100 columns) and its
standard output on a pipe, as a person at a terminal piping the output elsewhere has
it; with --stdout-tty both go to the terminal.

Usage: pty_run.py [--stdout-tty] TTY_FILE OUT_FILE -- COMMAND [ARG...]
Writes what reached the terminal to TTY_FILE and standard output to OUT_FILE, and
exits with the command's exit status."""
import fcntl
import os
import pty
import select
import struct
import subprocess
import sys
import termios


def main():
    args = sys.argv[1:]
    both = args[0] == "--stdout-tty"
    if both:
        args = args[1:]
    tty_file, out_file, sep, command = args[0], args[1], args[2], args[3:]
    assert sep == "--"
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 100, 0, 0))
    child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=slave if both else subprocess.PIPE,
                             stderr=slave)
    os.close(slave)
    streams = {master: bytearray()}
    if not both:
        streams[child.stdout.fileno()] = bytearray()
    open_fds = set(streams)
    while open_fds:
        ready, _, _ = select.select(list(open_fds), [], [], 60)
        if not ready:
            child.kill()
            break
        for fd in ready:
            try:
                data = os.read(fd, 65536)
            except OSError:  # the terminal's other side is closed
                data = b""
            if data:
                streams[fd] += data
            else:
                open_fds.discard(fd)
    status = child.wait()
    with open(tty_file, "wb") as f:
        f.write(streams[master])
    with open(out_file, "wb") as f:
        f.write(b"" if both else streams[child.stdout.fileno()])
    return status


if __name__ == "__main__":
    sys.exit(main())
