#pragma once

#include <QString>
#include <functional>

namespace ParloBench {

// Lets `milliseconds` pass while the Qt event loop of this thread (if any) keeps running, so that
// a program under test in this process keeps handling its events while a scenario waits.
void pause(int milliseconds);

// Polls `ready` every few milliseconds until it returns true; throws BenchError
// "timed out after N ms waiting for <what>" when `timeoutMs` passes first.
void waitUntil(const std::function<bool()>& ready, int timeoutMs, const QString& what);

} // namespace ParloBench
