'''A desktop portal with the RemoteDesktop interface, for python-dbusmock.

Requests answer after their method has returned, as the real portal does. It records the calls
it gets and the keysyms pressed and released in a started session. Parameters:
"remote_desktop_version"; "forward_to_mutter": when true, each session is also a session of
mutter's own RemoteDesktop service on the same bus (as GNOME's portal backend makes one), started
with it, and the keysyms go on to it, so that they reach the real compositor. Control methods on
org.freedesktop.DBus.Mock: SetStartResponse (the response code of the next Start), Calls,
Keysyms, CloseSession.
'''

import os
import sys

import dbus
from dbusmock import MOCK_IFACE

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fake_portal import _answer_later  # noqa: E402  the requests answer alike

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.RemoteDesktop'
SYSTEM_BUS = False

REQUEST_IFACE = 'org.freedesktop.portal.Request'
SESSION_IFACE = 'org.freedesktop.portal.Session'
KEYBOARD = 1

MUTTER_SERVICE = 'org.gnome.Mutter.RemoteDesktop'
MUTTER_PATH = '/org/gnome/Mutter/RemoteDesktop'
MUTTER_SESSION_IFACE = MUTTER_SERVICE + '.Session'


def load(mock, parameters):
    mock.AddProperties(MAIN_IFACE, dbus.Dictionary(
        {'version': dbus.UInt32(int(parameters.get('remote_desktop_version', 1))),
         'AvailableDeviceTypes': dbus.UInt32(7)}, signature='sv'))
    mock.start_response = 0
    mock.session = ''
    mock.started = False
    mock.devices = 0
    mock.calls = []
    mock.keysyms = []
    mock.forward = bool(parameters.get('forward_to_mutter', False))
    mock.mutter_session = None


def _mutter_session(mock, method, *arguments):
    if mock.mutter_session is not None:
        getattr(mock.mutter_session, method)(*arguments, dbus_interface=MUTTER_SESSION_IFACE)


def _stop_mutter_session(mock):
    try:
        _mutter_session(mock, 'Stop')
    except dbus.exceptions.DBusException:
        pass  # mutter closed it already
    mock.mutter_session = None


def _request_path(sender, options):
    return f'{MAIN_OBJ}/request/{sender[1:].replace(".", "_")}/{options["handle_token"]}'


def _check_session(mock, session):
    if str(session) != mock.session:
        raise dbus.exceptions.DBusException('no such session',
                                            name='org.freedesktop.DBus.Error.AccessDenied')


@dbus.service.method(MAIN_IFACE, in_signature='a{sv}', out_signature='o', sender_keyword='sender')
def CreateSession(self, options, sender=None):
    self.calls.append('CreateSession')
    request = _request_path(sender, options)
    element = sender[1:].replace('.', '_')
    self.session = f'{MAIN_OBJ}/session/{element}/{options["session_handle_token"]}'
    self.started = False
    if self.forward:
        _stop_mutter_session(self)
        bus = dbus.SessionBus()
        path = bus.get_object(MUTTER_SERVICE, MUTTER_PATH).CreateSession(
            dbus_interface=MUTTER_SERVICE)
        self.mutter_session = bus.get_object(MUTTER_SERVICE, path)
    _answer_later(self, request, 0, {'session_handle': dbus.String(self.session)})
    return dbus.ObjectPath(request)


@dbus.service.method(MAIN_IFACE, in_signature='oa{sv}', out_signature='o', sender_keyword='sender')
def SelectDevices(self, session, options, sender=None):
    self.calls.append('SelectDevices')
    _check_session(self, session)
    self.devices = int(options.get('types', 7))
    request = _request_path(sender, options)
    _answer_later(self, request, 0, {})
    return dbus.ObjectPath(request)


@dbus.service.method(MAIN_IFACE, in_signature='osa{sv}', out_signature='o',
                     sender_keyword='sender')
def Start(self, session, _parent, options, sender=None):
    self.calls.append('Start')
    _check_session(self, session)
    request = _request_path(sender, options)
    response = self.start_response
    self.start_response = 0
    if response == 0:
        self.started = True
        _mutter_session(self, 'Start')
        _answer_later(self, request, 0, {'devices': dbus.UInt32(self.devices)})
    else:
        self.session = ''
        _stop_mutter_session(self)
        _answer_later(self, request, response, {})
    return dbus.ObjectPath(request)


@dbus.service.method(MAIN_IFACE, in_signature='oa{sv}iu', out_signature='')
def NotifyKeyboardKeysym(self, session, _options, keysym, state):
    _check_session(self, session)
    if not self.started or not self.devices & KEYBOARD:
        raise dbus.exceptions.DBusException('session not started',
                                            name='org.freedesktop.DBus.Error.AccessDenied')
    self.keysyms.append((int(keysym), int(state)))
    _mutter_session(self, 'NotifyKeyboardKeysym', dbus.UInt32(keysym), dbus.Boolean(state))


@dbus.service.method(MOCK_IFACE, in_signature='u', out_signature='')
def SetStartResponse(self, response):
    self.start_response = int(response)


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='as')
def Calls(self):
    return dbus.Array(self.calls, signature='s')


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='a(iu)')
def Keysyms(self):
    taken = self.keysyms
    self.keysyms = []
    return dbus.Array([dbus.Struct((k, dbus.UInt32(s)), signature='iu') for k, s in taken],
                      signature='(iu)')


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='')
def CloseSession(self):
    closed = self.session
    self.session = ''
    self.started = False
    _stop_mutter_session(self)
    self.EmitSignalDetailed(SESSION_IFACE, 'Closed', 'a{sv}', [dbus.Dictionary({}, signature='sv')],
                            {'path': closed})
