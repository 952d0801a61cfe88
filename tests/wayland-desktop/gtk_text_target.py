#!/usr/bin/env python3
"""A GTK 3 window with one multi-line text view that has the keyboard focus. After every change
the view's whole text is written to the file given by --out (replaced atomically), so that a test
can read what arrived; with --active-out, whether the window has the keyboard focus ("1" or "0")
is written to that file whenever it changes. GDK_BACKEND chooses native Wayland or X11
(XWayland)."""

import argparse
import os

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--title", required=True)
    parser.add_argument("--active-out")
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

    def write_active(_window=None, _property=None):
        replace(args.active_out, "1" if window.is_active() else "0")

    text.connect("changed", write)
    if args.active_out:
        window.connect("notify::is-active", write_active)
    window.add(view)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    view.grab_focus()
    write()
    if args.active_out:
        write_active()
    Gtk.main()


if __name__ == "__main__":
    main()
