#pragma once

#include "Parlo/platform/frontmost/FrontmostApplication.h"

namespace ParloTyping {

// The application in front, set by the test.
class FakeFrontmostApplication final : public Parlo::FrontmostApplication {
public:
    std::optional<qint32> processId() override { return pid; }

    std::optional<qint32> pid = 4242;
};

} // namespace ParloTyping
