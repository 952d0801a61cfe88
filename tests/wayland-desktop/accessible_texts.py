#!/usr/bin/env python3
"""Prints, one per line as JSON strings, the text (or else the name) of every showing object of
the application named by the first argument on the accessibility bus whose text or name contains
the second argument. Runs as the session's user, as an assistive technology would."""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

MAXIMUM_DEPTH = 40


def text_of(accessible):
    try:
        return Atspi.Text.get_text(accessible, 0, Atspi.Text.get_character_count(accessible))
    except Exception:  # no text interface, or an object that went away while it was read
        return None


def visit(accessible, depth, fragment):
    try:
        if not accessible.get_state_set().contains(Atspi.StateType.SHOWING) and depth > 1:
            return
        for value in (text_of(accessible), accessible.get_name()):
            if value and fragment in value:
                print(json.dumps(value))
                break
        if depth >= MAXIMUM_DEPTH:
            return
        for index in range(accessible.get_child_count()):
            child = accessible.get_child_at_index(index)
            if child is not None:
                visit(child, depth + 1, fragment)
    except Exception:
        pass


def main():
    application, fragment = sys.argv[1], sys.argv[2]
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        if app is not None and app.get_name() == application:
            visit(app, 0, fragment)


if __name__ == "__main__":
    main()
