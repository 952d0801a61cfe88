"""Runs inside a terminal emulator and records every byte the terminal sends it, in raw mode,
so that the bench sees exactly what reached the terminal (ESC, CR, DEL included). It keeps one
field, "line": the text a line editor would hold (each DEL or BS erases one code point), and
reports every byte received since the field was last set as "received" (hexadecimal).

usage: terminal_target.py --socket PATH   (the terminal sets WINDOWID)
"""

import argparse
import codecs
import os
import sys
import termios
import threading
import tty

from target_protocol import (ChangeLog, TargetRefusal, end_soon, is_active, serve, utf16_length,
                             wait_active)

ERASE = (0x7F, 0x08)


class TerminalTarget:
    def __init__(self):
        self.lock = threading.Lock()
        self.window = int(os.environ.get("WINDOWID", "0"))
        self.reset("")

    def reset(self, text):
        self.text = text
        self.received = bytearray()
        self.decoder = codecs.getincrementaldecoder("utf-8")("replace")
        self.changes = ChangeLog()

    def take(self, data):
        with self.lock:
            self.received += data
            for byte in data:
                if byte in ERASE:
                    self.text = self.text[:-1]
                else:
                    self.text += self.decoder.decode(bytes([byte]))
            self.changes.note()
            shown = "".join(c if c.isprintable() else "^" + chr(ord(c) % 64 + 64)
                            for c in self.text[-200:])
        os.write(1, b"\r\x1b[2K" + shown.encode("utf-8", "replace"))

    def report(self):
        with self.lock:
            line = self.changes.state(self.text, utf16_length(self.text))
            line["received"] = self.received.hex()
        active = self.window != 0 and is_active(self.window)
        return {"line": line, "focus": "line" if active else "", "active": active, "clicks": 0}

    def focus(self, name):
        if name != "line":
            raise TargetRefusal('no field called "%s"' % name)
        wait_active(self.window, 7)

    def set_text(self, name, text):
        if name != "line":
            return False
        with self.lock:
            self.reset(text)
        return True

    def set_caret(self, name, position):
        return name == "line" and position == utf16_length(self.text)

    def window_id(self):
        return self.window

    def quit(self):
        end_soon()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--socket", required=True)
    options = parser.parse_args()
    target = TerminalTarget()
    saved = termios.tcgetattr(0)
    tty.setraw(0)
    try:
        serve(target, options.socket)
        while True:
            data = os.read(0, 4096)
            if not data:
                break
            target.take(data)
    finally:
        termios.tcsetattr(0, termios.TCSANOW, saved)
    sys.exit(0)


if __name__ == "__main__":
    main()
