/*
 * Opens its own connection to a display and asks the server for signs that desktop parts have
 * started. Each query is a blocking round trip, and a failed reply counts as "not there", so
 * callers can simply ask again. The constructor either leaves a working connection or throws.
 */
#include "X11Probe.h"

#include "BenchError.h"

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace ParloBench {

X11Probe::X11Probe(int displayNumber, const QByteArray& cookie) {
    static char protocol[] = "MIT-MAGIC-COOKIE-1";
    // xcb takes a non-const pointer, so it gets a local copy that lives until the connect call
    // returns.
    QByteArray data = cookie;
    xcb_auth_info_t auth{};
    auth.namelen = static_cast<int>(std::strlen(protocol));
    auth.name = protocol;
    auth.datalen = static_cast<int>(data.size());
    auth.data = data.data();
    const QByteArray display = ":" + QByteArray::number(displayNumber);
    connection_ = xcb_connect_to_display_with_auth_info(display.constData(), &auth, nullptr);
    if (xcb_connection_has_error(connection_)) {
        // xcb returns a connection object even on failure, and it still has to be released. The
        // destructor will not run after the throw.
        xcb_disconnect(connection_);
        connection_ = nullptr;
        throw BenchError(QStringLiteral("cannot connect to the bench display %1")
                             .arg(QString::fromLatin1(display)));
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

X11Probe::~X11Probe() {
    if (connection_ != nullptr)
        xcb_disconnect(connection_);
}

unsigned int X11Probe::atom(const char* name) const {
    // The 0 means the atom is created if it does not exist yet, so a result of 0 means the request
    // failed.
    auto cookie = xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookie, nullptr);
    const unsigned int result = reply != nullptr ? reply->atom : 0;
    std::free(reply);
    return result;
}

bool X11Probe::hasWindowManager() const {
    auto cookie = xcb_get_property(connection_, 0, root_, atom("_NET_SUPPORTING_WM_CHECK"),
                                   XCB_ATOM_WINDOW, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
    // One 32-bit window id is requested, so a set property yields 4 bytes and a missing one yields
    // 0. The window it names is not checked.
    const bool present = reply != nullptr && xcb_get_property_value_length(reply) >= 4;
    std::free(reply);
    return present;
}

bool X11Probe::hasTrayHost() const {
    auto cookie = xcb_get_selection_owner(connection_, atom("_NET_SYSTEM_TRAY_S0"));
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(connection_, cookie, nullptr);
    const bool owned = reply != nullptr && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

} // namespace ParloBench
