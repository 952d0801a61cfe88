#!/usr/bin/env python3
"""The program a terminal emulator runs as the tests' terminal target. It reads its terminal in
raw mode, so every byte a key makes arrives as it is (Return is a carriage return, Escape an ESC),
and writes all of them, decoded as UTF-8, to the file given by --out (replaced atomically) after
every read; Backspace (DEL or BS) erases the last character, as a shell's line editor does. It asks the terminal to report focus changes and writes the file given by --focus-out
as the other targets do ("1 0": has the focus, never lost it); those reports are not written to
--out. A terminal reports changes only, so the window is taken to have the focus at start, as a
new window has; the test checks that with the compositor."""

import argparse
import os
import sys
import termios
import tty

FOCUS_IN = b"\x1b[I"
FOCUS_OUT = b"\x1b[O"


def erase_last_character(data):
    """`data` without its last UTF-8 character."""
    end = len(data) - 1
    while end > 0 and data[end] & 0xC0 == 0x80:
        end -= 1
    return data[:max(end, 0)]


def typed(received, data):
    """`received` after the keys in `data`."""
    for byte in data:
        if byte in (0x7F, 0x08):
            received = erase_last_character(received)
        else:
            received += bytes([byte])
    return received


def replace(path, content):
    partial = path + ".part"
    with open(partial, "wb") as out:
        out.write(content)
    os.replace(partial, path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--focus-out", required=True)
    args = parser.parse_args()

    fd = sys.stdin.fileno()
    saved = termios.tcgetattr(fd)
    tty.setraw(fd)
    received = b""
    pending = b""
    focused = True
    losses = 0
    replace(args.focus_out, b"1 0")
    replace(args.out, b"")
    os.write(sys.stdout.fileno(), b"\x1b[?1004h")
    try:
        while True:
            chunk = os.read(fd, 4096)
            if not chunk:
                break
            pending += chunk
            while True:
                cut = min((i for i in (pending.find(FOCUS_IN), pending.find(FOCUS_OUT)) if i >= 0),
                          default=-1)
                if cut < 0:
                    break
                received = typed(received, pending[:cut])
                now = pending[cut:cut + 3] == FOCUS_IN
                if focused and not now:
                    losses += 1
                focused = now
                replace(args.focus_out, b"%d %d" % (int(focused), losses))
                pending = pending[cut + 3:]
            # A report may still be arriving: keep back a trailing ESC or ESC [.
            keep = 2 if pending.endswith(b"\x1b[") else 1 if pending.endswith(b"\x1b") else 0
            received = typed(received, pending[:len(pending) - keep])
            pending = pending[len(pending) - keep:]
            replace(args.out, received)
            os.write(sys.stdout.fileno(), chunk.replace(b"\r", b"\r\n"))
    finally:
        termios.tcsetattr(fd, termios.TCSADRAIN, saved)


if __name__ == "__main__":
    main()
