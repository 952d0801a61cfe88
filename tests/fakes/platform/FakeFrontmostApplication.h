/*
 * Reports a process, window and window class from plain fields, so a test switches applications by
 * assigning to them.
 */
#pragma once

#include "Parlo/platform/frontmost/FrontmostApplication.h"

namespace ParloTyping {

// The application in front, set by the test.
class FakeFrontmostApplication final : public Parlo::FrontmostApplication {
public:
    std::optional<qint32> processId() override { return pid; }
    std::optional<quint64> windowId() override { return window; }
    QStringList windowClass() override { return classNames; }

    // An application is in front from the start; `std::nullopt` plays one whose process is
    // unknown.
    std::optional<qint32> pid = 4242;
    std::optional<quint64> window = 0x1400007;
    QStringList classNames = {QStringLiteral("target"), QStringLiteral("target")};
};

} // namespace ParloTyping
