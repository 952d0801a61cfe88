#pragma once

#include "ModelRuntimeInstallation.h"

#include <QUrl>
#include <chrono>
#include <functional>

namespace Parlo {

// Where LocalModelRewriter finds the runtime and how long it waits for it. Tests shorten the
// times and point it at a runtime of their own on another loopback port.
struct LocalModelOptions {
    static constexpr auto defaultHost = "127.0.0.1";
    static constexpr int defaultPort = 11434;

    // Must be plain http on a loopback address.
    QUrl baseUrl = QUrl(QStringLiteral("http://%1:%2").arg(defaultHost).arg(defaultPort));
    // A rewrite that has not answered by then is abandoned.
    std::chrono::milliseconds rewriteTimeout{60'000};
    // A probe that has not answered by then counts as a runtime that does not answer.
    std::chrono::milliseconds probeTimeout{2'000};
    // How often availability is probed while watched; also the age after which
    // availability() refreshes its cached answer in the background.
    std::chrono::milliseconds refreshInterval{3'000};
    // A pull that receives nothing for this long is abandoned.
    std::chrono::milliseconds pullStallTimeout{60'000};
    // The most a reply of the runtime may hold (a rewrite, the model list, one progress line);
    // a larger one is abandoned.
    qint64 maxReplyBytes = 4 * 1024 * 1024;
    std::function<bool()> isRuntimeInstalled = ModelRuntimeInstallation::isInstalled;
};

} // namespace Parlo
