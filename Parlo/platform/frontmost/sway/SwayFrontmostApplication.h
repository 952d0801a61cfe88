#pragma once

#include "Parlo/platform/frontmost/FrontmostApplication.h"

#include <QJsonObject>
#include <QString>

namespace Parlo {

// The application in front on sway, from the focused node of the compositor's tree (the IPC
// request GET_TREE on $SWAYSOCK): native Wayland windows too, which _NET_ACTIVE_WINDOW does not
// know. Each question is one round trip of at most `timeoutMilliseconds`; no answer means none.
// Main thread only.
class SwayFrontmostApplication final : public FrontmostApplication {
public:
    static constexpr int timeoutMilliseconds = 250;

    explicit SwayFrontmostApplication(QString socketPath);

    std::optional<qint32> processId() override;
    std::optional<quint64> windowId() override;
    // A native window's app_id, or an X window's instance and class.
    QStringList windowClass() override;
    bool isNativeWaylandWindow() override;
    Snapshot window() override;

    // The focused window (a "con" or "floating_con" node) in a tree as GET_TREE gives it.
    static std::optional<QJsonObject> focusedWindowIn(const QJsonObject& tree);

private:
    std::optional<QJsonObject> focusedWindow();
    static Snapshot describe(const std::optional<QJsonObject>& node);

    QString socketPath_;
};

} // namespace Parlo
