/*
 * Asks sway for its window tree, finds the focused window in it and turns that node into a
 * Snapshot. The getters all go through window(), which opens a new connection for each call, so
 * nothing is kept in between and two getters in a row may describe different windows. A failure at
 * any step, from connecting to parsing, ends as an empty Snapshot.
 */
#include "SwayFrontmostApplication.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <cstring>

namespace Parlo {

namespace {

const QByteArray magic = QByteArrayLiteral("i3-ipc");
constexpr quint32 getTree = 4;
// A tree of a few hundred windows is well under this.
constexpr quint32 largestReply = 16 * 1024 * 1024;

// A reply may arrive in pieces, so this loops until `size` bytes are there. When a wait fails it
// drops what it had and returns an empty array, so callers detect failure by size or content. A
// size of 0 returns at once.
QByteArray readExactly(QLocalSocket& socket, qint64 size, int timeoutMilliseconds) {
    QByteArray data;
    while (data.size() < size) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(timeoutMilliseconds))
            return {};
        data += socket.read(size - data.size());
    }
    return data;
}

// Copies the bytes because they need not be aligned for a quint32. There is no bounds check: the
// caller must make sure that four bytes exist at `at`.
quint32 nativeNumber(const QByteArray& bytes, qsizetype at) {
    quint32 value = 0;
    std::memcpy(&value, bytes.constData() + at, sizeof value);
    return value;
}

} // namespace

SwayFrontmostApplication::SwayFrontmostApplication(QString socketPath)
    : socketPath_(std::move(socketPath)) {}

std::optional<QJsonObject> SwayFrontmostApplication::focusedWindow() {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(timeoutMilliseconds))
        return std::nullopt;
    // The header's numbers are in the machine's own byte order.
    QByteArray request = magic;
    // Payload length, then message type; this request has no payload.
    const quint32 header[] = {0, getTree};
    request.append(reinterpret_cast<const char*>(header), sizeof header);
    socket.write(request);
    if (!socket.waitForBytesWritten(timeoutMilliseconds))
        return std::nullopt;
    const QByteArray replyHeader =
        readExactly(socket, magic.size() + 2 * sizeof(quint32), timeoutMilliseconds);
    // The size test comes first because nativeNumber() reads unchecked. The header is 6 bytes of
    // magic, 4 of length and 4 of type, 14 in all, so the type starts at 6 + 4 = 10.
    if (replyHeader.size() != magic.size() + qsizetype(2 * sizeof(quint32)) ||
        !replyHeader.startsWith(magic) || nativeNumber(replyHeader, magic.size() + 4) != getTree)
        return std::nullopt;
    const quint32 length = nativeNumber(replyHeader, magic.size());
    if (length > largestReply)
        return std::nullopt;
    const QByteArray payload = readExactly(socket, length, timeoutMilliseconds);
    // A payload that could not be read is empty and does not parse to an object, so it is turned
    // away here as well.
    const QJsonDocument tree = QJsonDocument::fromJson(payload);
    if (!tree.isObject())
        return std::nullopt;
    return focusedWindowIn(tree.object());
}

// Searches depth first, testing the node before its children and tiled children before floating
// ones. A focused node of another type, such as an empty workspace, is not a window and is passed
// over.
std::optional<QJsonObject> SwayFrontmostApplication::focusedWindowIn(const QJsonObject& node) {
    const QString type = node.value(QStringLiteral("type")).toString();
    if (node.value(QStringLiteral("focused")).toBool() &&
        (type == QLatin1String("con") || type == QLatin1String("floating_con")))
        return node;
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue& child : node.value(QLatin1String(children)).toArray())
            if (auto found = focusedWindowIn(child.toObject()))
                return found;
    return std::nullopt;
}

std::optional<qint32> SwayFrontmostApplication::processId() {
    return window().processId;
}

std::optional<quint64> SwayFrontmostApplication::windowId() {
    return window().windowId;
}

QStringList SwayFrontmostApplication::windowClass() {
    return window().windowClass;
}

bool SwayFrontmostApplication::isNativeWaylandWindow() {
    return window().nativeWayland;
}

FrontmostApplication::Snapshot SwayFrontmostApplication::window() {
    return describe(focusedWindow());
}

FrontmostApplication::Snapshot
SwayFrontmostApplication::describe(const std::optional<QJsonObject>& node) {
    Snapshot window;
    if (!node)
        return window;
    if (node->contains(QStringLiteral("pid")))
        window.processId = qint32(node->value(QStringLiteral("pid")).toInteger());
    if (node->contains(QStringLiteral("id")))
        window.windowId = quint64(node->value(QStringLiteral("id")).toInteger());
    // A null or absent app_id reads as empty and leads to the X properties. An instance "xterm"
    // with class "XTerm" gives {"xterm", "xterm"}; equal names are both kept.
    if (const QString appId = node->value(QStringLiteral("app_id")).toString(); !appId.isEmpty()) {
        window.windowClass = {appId.toLower()};
    } else {
        const QJsonObject x = node->value(QStringLiteral("window_properties")).toObject();
        for (const char* key : {"instance", "class"})
            if (const QString name = x.value(QLatin1String(key)).toString(); !name.isEmpty())
                window.windowClass.append(name.toLower());
    }
    window.nativeWayland =
        node->value(QStringLiteral("shell")).toString() == QLatin1String("xdg_shell");
    return window;
}

} // namespace Parlo
