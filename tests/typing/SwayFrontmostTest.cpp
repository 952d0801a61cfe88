/*
 * Checks how the focused window is read from a Sway tree, using a real Unix socket in a temporary
 * folder in place of a compositor. Each fake server must be listening before the client that is
 * given its path is used, and it serves canned JSON until it is destroyed. The tests then compare
 * the client's answers with the focused node in that JSON, or expect empty answers when there is
 * none.
 */
#include "Parlo/platform/frontmost/sway/SwayFrontmostApplication.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace ParloTesting {
namespace {

// A compositor's IPC socket that answers every request with `tree` as a GET_TREE reply, on a
// thread of its own (the client's questions block).
class FakeSwayIpc {
public:
    FakeSwayIpc(const QString& path, QByteArray tree)
        : tree_(std::move(tree)) {
        listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copying one byte less than the array holds keeps the final zero from the initialiser, so
        // the path stays terminated.
        std::strncpy(address.sun_path, path.toLocal8Bit().constData(), sizeof address.sun_path - 1);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 4) != 0)
            ADD_FAILURE() << "cannot listen on " << path.toStdString();
        // Started only after listen(), so a client may connect at once; the kernel queues it until
        // accept() runs.
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeSwayIpc() {
        // Shutting the listener down wakes a blocked accept() with an error, which ends serve();
        // without that, join() would wait forever.
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }

private:
    void serve() {
        for (;;) {
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0)
                return;
            // An i3 IPC header is 14 bytes: 6 of magic, 4 of payload length and 4 of message type.
            char request[14];
            if (recv(client, request, sizeof request, MSG_WAITALL) == sizeof request) {
                QByteArray reply("i3-ipc");
                // Length and type go out in native byte order, as the protocol expects; 4 is
                // GET_TREE.
                const quint32 header[] = {quint32(tree_.size()), 4};
                reply.append(reinterpret_cast<const char*>(header), sizeof header);
                reply.append(tree_);
                [[maybe_unused]] const auto sent = send(client, reply.constData(), reply.size(), 0);
            }
            close(client);
        }
    }

    QByteArray tree_;
    int listener_ = -1;
    std::thread thread_;
};

// The focused window sits under "floating_nodes", so a search through "nodes" alone would miss it.
const QByteArray tree = R"({"type": "root", "focused": false, "nodes": [
  {"type": "output", "focused": false, "nodes": [
    {"type": "workspace", "focused": false, "nodes": [
      {"type": "con", "id": 7, "pid": 4100, "focused": false, "app_id": "foot",
       "shell": "xdg_shell", "nodes": []}
    ], "floating_nodes": [
      {"type": "floating_con", "id": 9, "pid": 4200, "focused": true, "app_id": null,
       "shell": "xwayland",
       "window_properties": {"instance": "xterm", "class": "XTerm"}, "nodes": []}
    ]}
  ]}
]})";

TEST(SwayFrontmost, ReadsTheFocusedWindowOfTheCompositorsTree) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("sway-ipc.sock"));
    FakeSwayIpc ipc(path, tree);
    Parlo::SwayFrontmostApplication frontmost(path);
    EXPECT_EQ(frontmost.processId(), 4200);
    EXPECT_EQ(frontmost.windowId(), 9u);
    // With a null app_id the names come from instance and class, lowercased: "XTerm" becomes
    // "xterm".
    EXPECT_EQ(frontmost.windowClass(), (QStringList{"xterm", "xterm"}));
    EXPECT_FALSE(frontmost.isNativeWaylandWindow());

    QByteArray nativeInFront = tree;
    // Including app_id in each pattern moves the focus from window 9 to window 7 and leaves the
    // other nodes alone.
    nativeInFront
        .replace(R"("focused": false, "app_id": "foot")", R"("focused": true, "app_id": "foot")")
        .replace(R"("focused": true, "app_id": null)", R"("focused": false, "app_id": null)");
    // The first server still holds its socket file, and binding to an existing path fails.
    const QString nativePath = folder.filePath(QStringLiteral("sway-native.sock"));
    FakeSwayIpc nativeIpc(nativePath, nativeInFront);
    Parlo::SwayFrontmostApplication native(nativePath);
    EXPECT_EQ(native.windowClass(), QStringList{"foot"});
    EXPECT_TRUE(native.isNativeWaylandWindow());
}

TEST(SwayFrontmost, SaysNothingWithoutACompositorOrAFocusedWindow) {
    QTemporaryDir folder;
    Parlo::SwayFrontmostApplication absent(folder.filePath(QStringLiteral("none.sock")));
    EXPECT_EQ(absent.processId(), std::nullopt);
    EXPECT_TRUE(absent.windowClass().isEmpty());
    EXPECT_FALSE(absent.isNativeWaylandWindow());

    const QString path = folder.filePath(QStringLiteral("sway-ipc.sock"));
    // Focus is on the root here, which is not a window, so no id is expected.
    FakeSwayIpc ipc(path, R"({"type": "root", "focused": true, "nodes": []})");
    Parlo::SwayFrontmostApplication frontmost(path);
    EXPECT_EQ(frontmost.windowId(), std::nullopt);
}

} // namespace
} // namespace ParloTesting
