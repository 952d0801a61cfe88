"""The request protocol every bench target speaks (see tests/e2e/target/TargetServer.h).

One JSON line answers each request line on a Unix socket:
  report                    -> the target's report
  focus <field>             -> {"ok":true} once the window is active and the field has focus
  set <field> <json string> -> replaces the field's text and restarts counting its changes
  caret <field> <n>         -> moves the field's caret (UTF-16 offset)
  window                    -> {"id":<X window id>}
  quit                      -> ends the program
A target implements `report()`, `focus(field)`, `set_text(field, text)`,
`set_caret(field, position)`, `window_id()` and `quit()`, each called on the server's thread;
`focus` returns once focus is there and raises TargetRefusal otherwise, well within the
bench's ten seconds for an answer.
"""

import json
import os
import socket
import subprocess
import threading
import time


class TargetRefusal(Exception):
    pass


def monotonic_ms():
    return time.clock_gettime(time.CLOCK_MONOTONIC) * 1000.0


def utf16_length(text):
    return len(text.encode("utf-16-le", "surrogatepass")) // 2


class ChangeLog:
    """Counts and times a field's changes since its text was last set."""

    def __init__(self):
        self.count = 0
        self.first = None
        self.last = None

    def note(self):
        now = monotonic_ms()
        self.count += 1
        if self.first is None:
            self.first = now
        self.last = now

    def state(self, text, caret):
        return {"text": text, "caret": caret, "changes": self.count,
                "firstChange": self.first, "lastChange": self.last}


def _answer(target, line):
    command, _, rest = line.partition(" ")
    field, _, argument = rest.partition(" ")
    try:
        if command == "report":
            return target.report()
        if command == "focus":
            target.focus(field)
            return {"ok": True}
        if command == "set":
            text = json.loads("[" + argument + "]")[0]
            if not isinstance(text, str) or not target.set_text(field, text):
                raise TargetRefusal("usage: set <field> <json string>")
            return {"ok": True}
        if command == "caret":
            if not target.set_caret(field, int(argument)):
                raise TargetRefusal("usage: caret <field> <position>")
            return {"ok": True}
        if command == "window":
            return {"id": target.window_id()}
        if command == "quit":
            target.quit()
            return {"ok": True}
        raise TargetRefusal("unknown request: " + line)
    except (TargetRefusal, ValueError, IndexError) as error:
        return {"ok": False, "error": str(error)}


def _serve_client(target, connection):
    with connection, connection.makefile("rwb") as stream:
        for raw in stream:
            answer = _answer(target, raw.decode("utf-8", "replace").strip())
            stream.write(json.dumps(answer, ensure_ascii=False).encode("utf-8") + b"\n")
            stream.flush()


def serve(target, path):
    """Listens on `path` in a background thread; every client gets a thread of its own."""
    if os.path.exists(path):
        os.unlink(path)
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path)
    listener.listen(4)

    def accept():
        while True:
            connection, _ = listener.accept()
            threading.Thread(target=_serve_client, args=(target, connection),
                             daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()


def wait_for(condition, timeout_s, what):
    deadline = time.monotonic() + timeout_s
    while not condition():
        if time.monotonic() > deadline:
            raise TargetRefusal(what)
        time.sleep(0.01)


def end_soon():
    """Ends the program just after the answer to "quit" has gone out."""
    threading.Timer(0.1, os._exit, [0]).start()


def xdotool(*arguments):
    """xdotool's output as words; empty when it fails or hangs."""
    try:
        result = subprocess.run(("xdotool",) + arguments, capture_output=True, text=True,
                                timeout=5)
    except subprocess.TimeoutExpired:
        return []
    return result.stdout.split()


def is_active(window):
    return xdotool("getactivewindow") == [str(window)]


def activate(window):
    """Asks the window manager to activate `window` (an X window id) unless it is active.

    Does not wait: openbox ignores a request for a window it does not manage yet, and
    `windowactivate --sync` would then never return. `wait_active` asks again."""
    if not is_active(window):
        xdotool("windowactivate", str(window))


def wait_active(window, timeout_s):
    """Returns once `window` is the active window, asking for it twice a second."""
    deadline = time.monotonic() + timeout_s
    asked = 0.0
    while not is_active(window):
        now = time.monotonic()
        if now > deadline:
            raise TargetRefusal("the window did not become active")
        if now - asked >= 0.5:
            xdotool("windowactivate", str(window))
            asked = now
        time.sleep(0.02)
