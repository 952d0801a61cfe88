"""A GTK window for the bench to type into: a single-line field "line" (Gtk.Entry) and a
multi-line area "area" (Gtk.TextView), served over the bench's target protocol.

usage: gtk_target.py --gtk 3|4 --socket PATH
"""

import argparse
import sys
import threading

import gi

from target_protocol import (ChangeLog, TargetRefusal, activate, end_soon, serve, utf16_length,
                             wait_for)

FIELDS = ("line", "area")


class GtkTarget:
    def __init__(self, version):
        self.version = version
        self.changes = {name: ChangeLog() for name in FIELDS}
        self.window = Gtk.Window(title="Parlo Bench GTK %d" % version)
        self.window.set_default_size(480, 320)
        self.line = Gtk.Entry()
        self.area = Gtk.TextView()
        self.area.set_vexpand(True)
        self.line.connect("changed", lambda *_: self.changes["line"].note())
        self.area.get_buffer().connect("changed", lambda *_: self.changes["area"].note())
        box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=6)
        if version == 3:
            box.pack_start(self.line, False, False, 0)
            box.pack_start(self.area, True, True, 0)
            self.window.add(box)
            self.window.connect("destroy", lambda *_: Gtk.main_quit())
            self.window.show_all()
        else:
            box.append(self.line)
            box.append(self.area)
            self.window.set_child(box)
            self.window.present()

    # Everything below runs on the GTK thread.

    def widget(self, name):
        if name not in FIELDS:
            raise TargetRefusal('no field called "%s"' % name)
        return getattr(self, name)

    def text_and_caret(self, name):
        if name == "line":
            text = self.line.get_text()
            position = self.line.get_position()
        else:
            buffer = self.area.get_buffer()
            text = buffer.get_text(buffer.get_start_iter(), buffer.get_end_iter(), True)
            position = buffer.get_iter_at_mark(buffer.get_insert()).get_offset()
        return text, utf16_length(text[:position])

    def focused_name(self):
        focus = self.window.get_focus()
        for name in FIELDS:
            widget = getattr(self, name)
            # A GTK 4 entry delegates its focus to an inner text widget.
            if focus is not None and (focus is widget or focus.get_parent() is widget):
                return name
        return ""

    def build_report(self):
        report = {name: self.changes[name].state(*self.text_and_caret(name)) for name in FIELDS}
        report.update(focus=self.focused_name(), active=self.window.is_active(), clicks=0)
        return report

    def grab(self, name):
        # An entry selects all its text when it takes focus the ordinary way.
        if name == "line":
            self.line.grab_focus_without_selecting()
        else:
            self.area.grab_focus()

    def start_focus(self, name):
        self.window.present()
        self.grab(name)

    def replace_text(self, name, text):
        if name == "line":
            self.line.set_text(text)
            self.line.set_position(-1)
        else:
            buffer = self.area.get_buffer()
            buffer.set_text(text)
            buffer.place_cursor(buffer.get_end_iter())
        self.changes[name] = ChangeLog()
        return True

    def move_caret(self, name, position):
        text, _ = self.text_and_caret(name)
        # The protocol counts UTF-16 units; GTK counts characters.
        index = 0
        while index < len(text) and utf16_length(text[:index + 1]) <= position:
            index += 1
        if name == "line":
            self.line.set_position(index)
        else:
            buffer = self.area.get_buffer()
            buffer.place_cursor(buffer.get_iter_at_offset(index))
        return True

    def xid(self):
        if self.version == 3:
            return self.window.get_window().get_xid()
        return self.window.get_surface().get_xid()

    # The protocol's calls arrive on the server's threads.

    def on_gtk(self, function, *arguments):
        done = threading.Event()
        outcome = {}

        def call():
            try:
                outcome["value"] = function(*arguments)
            except TargetRefusal as error:
                outcome["error"] = error
            done.set()
            return False

        GLib.idle_add(call)
        if not done.wait(8):
            raise TargetRefusal("the GTK main loop did not answer")
        if "error" in outcome:
            raise outcome["error"]
        return outcome["value"]

    def report(self):
        return self.on_gtk(self.build_report)

    def focus(self, name):
        self.on_gtk(self.start_focus, name)

        def focused():
            report = self.on_gtk(self.build_report)
            if report["active"] and report["focus"] == name:
                return True
            # The window manager may hold back a request that comes without user action.
            activate(self.on_gtk(self.xid))
            self.on_gtk(self.grab, name)
            return False

        wait_for(focused, 7, "the window did not become active")

    def set_text(self, name, text):
        return name in FIELDS and self.on_gtk(self.replace_text, name, text)

    def set_caret(self, name, position):
        return name in FIELDS and self.on_gtk(self.move_caret, name, position)

    def window_id(self):
        return self.on_gtk(self.xid)

    def quit(self):
        end_soon()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--gtk", type=int, choices=(3, 4), required=True)
    parser.add_argument("--socket", required=True)
    options = parser.parse_args()
    global Gtk, GLib
    gi.require_version("Gtk", "%d.0" % options.gtk)
    gi.require_version("GdkX11", "%d.0" % options.gtk)
    from gi.repository import GdkX11, GLib, Gtk  # noqa: F401 (GdkX11 gives windows their XID)

    if options.gtk == 3:
        Gtk.init(sys.argv)
    target = GtkTarget(options.gtk)
    serve(target, options.socket)
    if options.gtk == 3:
        Gtk.main()
    else:
        loop = GLib.MainLoop()
        target.window.connect("close-request", lambda *_: loop.quit())
        loop.run()


if __name__ == "__main__":
    main()
