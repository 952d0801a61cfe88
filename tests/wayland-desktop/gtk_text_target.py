#!/usr/bin/env python3
"""A GTK 3 window with one multi-line text view that has the keyboard focus. After every change
the view's whole text is written to the file given by --out (replaced atomically), so that a test
can read what arrived. GDK_BACKEND chooses native Wayland or X11 (XWayland)."""

import argparse
import os

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--title", required=True)
    args = parser.parse_args()

    window = Gtk.Window(title=args.title)
    window.set_default_size(640, 320)
    view = Gtk.TextView()
    text = view.get_buffer()

    def write(_buffer=None):
        content = text.get_text(text.get_start_iter(), text.get_end_iter(), True)
        partial = args.out + ".part"
        with open(partial, "w", encoding="utf-8") as out:
            out.write(content)
        os.replace(partial, args.out)

    text.connect("changed", write)
    window.add(view)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    view.grab_focus()
    write()
    Gtk.main()


if __name__ == "__main__":
    main()
