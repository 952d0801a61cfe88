'''A desktop portal with the GlobalShortcuts interface, for python-dbusmock.

Requests answer after their method has returned, as the real portal does. Parameters:
"global_shortcuts_version" (0 leaves the interface out) and "remote_desktop_version".
Control methods on org.freedesktop.DBus.Mock: SetBindResponse, Press, Release, CloseSession,
LastPreferredTrigger.
'''

import dbus
from gi.repository import GLib

from dbusmock import MOCK_IFACE

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.GlobalShortcuts'
SYSTEM_BUS = False

REQUEST_IFACE = 'org.freedesktop.portal.Request'
SESSION_IFACE = 'org.freedesktop.portal.Session'


def load(mock, parameters):
    version = int(parameters.get('global_shortcuts_version', 1))
    if version > 0:
        mock.AddProperties(MAIN_IFACE, dbus.Dictionary({'version': dbus.UInt32(version)},
                                                       signature='sv'))
    remote = int(parameters.get('remote_desktop_version', 0))
    if remote > 0:
        mock.AddProperties('org.freedesktop.portal.RemoteDesktop',
                           dbus.Dictionary({'version': dbus.UInt32(remote)}, signature='sv'))
    mock.bind_response = 0
    mock.session = ''
    mock.preferred_trigger = ''


def _sender_element(sender):
    return sender[1:].replace('.', '_')


def _answer_later(mock, path, response, results):
    def emit():
        mock.EmitSignalDetailed(REQUEST_IFACE, 'Response', 'ua{sv}',
                                [dbus.UInt32(response), dbus.Dictionary(results, signature='sv')],
                                {'path': path})
        return False
    GLib.timeout_add(20, emit)


@dbus.service.method(MAIN_IFACE, in_signature='a{sv}', out_signature='o', sender_keyword='sender')
def CreateSession(self, options, sender=None):
    element = _sender_element(sender)
    request = f'{MAIN_OBJ}/request/{element}/{options["handle_token"]}'
    self.session = f'{MAIN_OBJ}/session/{element}/{options["session_handle_token"]}'
    _answer_later(self, request, 0, {'session_handle': dbus.String(self.session)})
    return dbus.ObjectPath(request)


@dbus.service.method(MAIN_IFACE, in_signature='oa(sa{sv})sa{sv}', out_signature='o',
                     sender_keyword='sender')
def BindShortcuts(self, session, shortcuts, _parent, options, sender=None):
    request = f'{MAIN_OBJ}/request/{_sender_element(sender)}/{options["handle_token"]}'
    bound = []
    for shortcut_id, properties in shortcuts:
        if shortcut_id == 'dictate':
            self.preferred_trigger = str(properties.get('preferred_trigger', ''))
        bound.append(dbus.Struct((shortcut_id, dbus.Dictionary(
            {'description': properties['description'],
             'trigger_description': dbus.String(self.preferred_trigger if shortcut_id == 'dictate'
                                                else '')},
            signature='sv')), signature='sa{sv}'))
    results = {} if self.bind_response else {'shortcuts': dbus.Array(bound, signature='(sa{sv})')}
    _answer_later(self, request, self.bind_response, results)
    return dbus.ObjectPath(request)


@dbus.service.method(MOCK_IFACE, in_signature='u', out_signature='')
def SetBindResponse(self, response):
    self.bind_response = int(response)


def _shortcut_signal(mock, name, shortcut_id):
    mock.EmitSignal(MAIN_IFACE, name, 'osta{sv}',
                    [dbus.ObjectPath(mock.session), shortcut_id, dbus.UInt64(0),
                     dbus.Dictionary({}, signature='sv')])


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def Press(self, shortcut_id):
    _shortcut_signal(self, 'Activated', shortcut_id)


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def Release(self, shortcut_id):
    _shortcut_signal(self, 'Deactivated', shortcut_id)


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='')
def CloseSession(self):
    self.EmitSignalDetailed(SESSION_IFACE, 'Closed', 'a{sv}', [dbus.Dictionary({}, signature='sv')],
                            {'path': self.session})


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='s')
def LastPreferredTrigger(self):
    return self.preferred_trigger
