/*
 * Starts a shell that collects process group numbers from its stdin, one per line, and begins
 * killing when that pipe reaches end of file.
 */
#include "ProcessWatchdog.h"

#include "BenchError.h"

namespace ParloBench {
namespace {

// The ignored signals must not end the script before its cleanup. grep compares whole
// NUL-separated entries as fixed text with $1, the marker.
const char* const watchdogScript = R"(trap '' INT TERM HUP
groups=
while read -r group; do groups="$groups $group"; done
for group in $groups; do kill -KILL -- "-$group" 2>/dev/null; done
for file in /proc/[0-9]*/environ; do
  if grep -qzxF -e "$1" "$file" 2>/dev/null; then
    pid=${file#/proc/}; kill -KILL "${pid%/environ}" 2>/dev/null
  fi
done
)";

} // namespace

ProcessWatchdog::ProcessWatchdog(const QByteArray& markerEntry, const QString& logPath) {
    BenchProcess::Options options;
    options.name = QStringLiteral("watchdog");
    options.arguments = {QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                         QString::fromLatin1(watchdogScript), QStringLiteral("watchdog"),
                         QString::fromUtf8(markerEntry)};
    // The marker is left out here, since the script kills processes that carry it.
    options.environment = {QStringLiteral("PATH=/usr/bin:/bin")};
    options.logPath = logPath;
    options.inputPipe = true;
    // The script does its work after the parent's death, so it must survive it.
    options.dieWithParent = false;
    process_ = BenchProcess::start(options);
}

void ProcessWatchdog::watchGroup(pid_t group) {
    if (!process_->writeInput(QByteArray::number(group) + '\n'))
        throw BenchError(QStringLiteral("the bench watchdog is not running"));
}

} // namespace ParloBench
