#!/usr/bin/env python3
"""Plays the user's keyboard on a headless mutter seat: a RemoteDesktop session of mutter's own
D-Bus service, started once, whose first key (a Shift tap) makes the seat a keyboard seat, and
which stays until this program is ended. Writes "ready" to the file given by --ready then."""

import argparse
import time

import dbus
from gi.repository import GLib

SERVICE = "org.gnome.Mutter.RemoteDesktop"
SESSION_IFACE = SERVICE + ".Session"
SHIFT_L = 0xFFE1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ready", required=True)
    args = parser.parse_args()

    bus = dbus.SessionBus()
    deadline = time.monotonic() + 20
    while not bus.name_has_owner(SERVICE):
        if time.monotonic() > deadline:
            raise SystemExit("mutter's RemoteDesktop service did not appear")
        time.sleep(0.05)
    desktop = bus.get_object(SERVICE, "/org/gnome/Mutter/RemoteDesktop")
    session = bus.get_object(SERVICE, desktop.CreateSession(dbus_interface=SERVICE))
    session.Start(dbus_interface=SESSION_IFACE)
    for pressed in (True, False):
        session.NotifyKeyboardKeysym(dbus.UInt32(SHIFT_L), pressed, dbus_interface=SESSION_IFACE)
    with open(args.ready, "w", encoding="utf-8") as ready:
        ready.write("ready")
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
