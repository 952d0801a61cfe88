#!/usr/bin/env python3
"""A GTK 3 window with one multi-line text view that has the keyboard focus. After every change
the view's whole text is written to the file given by --out (replaced atomically), so that a test
can read what arrived; the file given by --focus-out says whether the window has the keyboard
focus and how often it lost it ("1 0": has it, never lost it). GDK_BACKEND chooses native
Wayland or X11 (XWayland)."""

import argparse
import os

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--title", required=True)
    parser.add_argument("--focus-out", required=True)
    args = parser.parse_args()

    window = Gtk.Window(title=args.title)
    window.set_default_size(640, 320)
    view = Gtk.TextView()
    text = view.get_buffer()

    def replace(path, content):
        partial = path + ".part"
        with open(partial, "w", encoding="utf-8") as out:
            out.write(content)
        os.replace(partial, path)

    def write(_buffer=None):
        replace(args.out, text.get_text(text.get_start_iter(), text.get_end_iter(), True))

    losses = 0
    focused = False

    def write_focus(*_args):
        nonlocal losses, focused
        now = window.is_active()
        if focused and not now:
            losses += 1
        focused = now
        replace(args.focus_out, "%d %d" % (int(focused), losses))

    text.connect("changed", write)
    window.connect("notify::is-active", write_focus)
    window.add(view)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    view.grab_focus()
    write()
    write_focus()
    Gtk.main()


if __name__ == "__main__":
    main()
