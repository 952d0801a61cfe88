"""Chromium showing a page with a single-line field "line" (<input>) and a multi-line area
"area" (<textarea>), served over the bench's target protocol. The page is served from the
loopback interface and fetches the bench's requests from this program, one at a time.

With --plain, Chromium starts as a user starts it: without the flag that builds its accessibility
tree from the start, in an ordinary browser window.

With --off-bus as well, Chromium keeps off the accessibility bus, as one started before the bus
was turned on does.

usage: chromium_target.py --socket PATH --profile FOLDER [--plain [--off-bus]]
"""

import argparse
import http.server
import json
import os
import queue
import subprocess
import threading

from target_protocol import TargetRefusal, activate, end_soon, serve, wait_for, xdotool

PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "chromium_target.html")
TITLE = "Parlo Bench Chromium"
FIELDS = ("line", "area")


class PageLink:
    """Hands requests to the page and waits for its answers."""

    def __init__(self):
        self.requests = queue.Queue()
        self.answers = {}
        self.answered = threading.Condition()
        self.serial = 0
        self.lock = threading.Lock()

    def ask(self, request, timeout_s=10):
        with self.lock:
            self.serial += 1
            request = dict(request, id=self.serial)
        self.requests.put(request)
        with self.answered:
            if not self.answered.wait_for(lambda: request["id"] in self.answers, timeout_s):
                raise TargetRefusal("the page did not answer " + request["command"])
            return self.answers.pop(request["id"])

    def next_request(self, timeout_s=20):
        try:
            return self.requests.get(timeout=timeout_s)
        except queue.Empty:
            return {"command": "idle"}

    def answer(self, identifier, result):
        with self.answered:
            self.answers[identifier] = result
            self.answered.notify_all()


def handler_for(link):
    class Handler(http.server.BaseHTTPRequestHandler):
        def send(self, body, content_type):
            self.send_response(200)
            self.send_header("Content-Type", content_type)
            self.send_header("Cache-Control", "no-store")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            if self.path == "/":
                with open(PAGE, "rb") as page:
                    self.send(page.read(), "text/html; charset=utf-8")
            elif self.path == "/next":
                self.send(json.dumps(link.next_request()).encode(), "application/json")
            else:
                self.send_error(404)

        def do_POST(self):
            body = json.loads(self.rfile.read(int(self.headers["Content-Length"])))
            link.answer(body["id"], body["result"])
            self.send(b"{}", "application/json")

        def log_message(self, *arguments):
            pass

    return Handler


class ChromiumTarget:
    def __init__(self, link, pid):
        self.link = link
        self.pid = str(pid)
        self.window = None

    def report(self):
        return self.link.ask({"command": "report"})

    def window_id(self):
        found = []

        def search():
            # Both Chromium targets show the same page title: the window is this browser's.
            mine = ("--all", "--pid", self.pid, "--name", TITLE)
            found[:] = (xdotool("search", "--onlyvisible", *mine) or xdotool("search", *mine))
            return bool(found)

        if self.window is None:
            wait_for(search, 8, "no Chromium window")
            self.window = int(found[-1])
        return self.window

    def focus(self, name):
        if name not in FIELDS:
            raise TargetRefusal('no field called "%s"' % name)
        window = self.window_id()

        def focused():
            activate(window)
            self.link.ask({"command": "focus", "field": name})
            report = self.report()
            if report["active"] and report["focus"] == name:
                return True
            # The keyboard may have left the page for the browser's own controls (Tab past
            # the last field does that): a click on the page's margin brings it back.
            xdotool("mousemove", "--window", str(window), "790", "490", "click", "1")
            return False

        wait_for(focused, 7, "the window did not become active")

    def set_text(self, name, text):
        return name in FIELDS and self.link.ask(
            {"command": "set", "field": name, "text": text})["ok"]

    def set_caret(self, name, position):
        return name in FIELDS and self.link.ask(
            {"command": "caret", "field": name, "position": position})["ok"]

    def quit(self):
        end_soon()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--socket", required=True)
    parser.add_argument("--profile", required=True)
    parser.add_argument("--chromium", default="chromium")
    parser.add_argument("--plain", action="store_true")
    parser.add_argument("--off-bus", action="store_true")
    options = parser.parse_args()
    link = PageLink()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler_for(link))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    address = "http://127.0.0.1:%d/" % server.server_address[1]
    # Chromium refuses to run as root with its sandbox.
    command = [options.chromium] + (["--no-sandbox"] if os.geteuid() == 0 else [])
    # The bench's network is closed: nothing may wait for it.
    command += ["--no-first-run", "--no-default-browser-check", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--password-store=basic",
                "--disable-gpu", "--user-data-dir=" + options.profile, "--window-size=800,500"]
    if options.plain:
        command += [address]
    else:
        command += ["--disable-renderer-backgrounding",
                    "--disable-background-timer-throttling",
                    "--disable-backgrounding-occluded-windows", "--force-renderer-accessibility",
                    "--app=" + address]
    environment = dict(os.environ)
    if options.off_bus:
        environment["ACCESSIBILITY_ENABLED"] = "0"
    browser = subprocess.Popen(command, env=environment)
    # The page is ready once it answers; only then may the bench send requests.
    link.ask({"command": "report"}, 60)
    target = ChromiumTarget(link, browser.pid)
    serve(target, options.socket)
    browser.wait()
    raise SystemExit("chromium exited with code %d" % browser.returncode)


if __name__ == "__main__":
    main()
