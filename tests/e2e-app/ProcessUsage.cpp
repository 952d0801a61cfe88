/*
 * Takes single readings of a process from Linux's /proc. Nothing is kept between calls, so CPU use
 * over a period is the difference of two cpuSeconds() results.
 */
#include "ProcessUsage.h"

#include "bench/BenchError.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <unistd.h>

namespace {

QByteArray readProcFile(pid_t pid, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        throw ParloBench::BenchError(
            QStringLiteral("cannot read %1: the process has gone").arg(file.fileName()));
    // Files under /proc report a size of zero, so the content is read to its end and not by size.
    return file.readAll();
}

} // namespace

double ProcessUsage::residentMegabytes(pid_t pid) {
    // "VmRSS:   20480 kB" loses its label and blanks, the first word gives 20480, and dividing by
    // 1024 gives 20.
    for (const QByteArray& line : readProcFile(pid, "status").split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    // A zombie gets here: its status file still opens but has no such line.
    throw ParloBench::BenchError(QStringLiteral("/proc/%1/status has no VmRSS").arg(pid));
}

double ProcessUsage::cpuSeconds(pid_t pid) {
    // The command name in parentheses may hold spaces; the fields after it are plain.
    const QByteArray stat = readProcFile(pid, "stat");
    // Searching from the end copes with a name that itself holds a parenthesis. In "42 (my app) S
    // 1" the +2 skips the parenthesis and the space, so field 0 is S.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // utime and stime are fields 14 and 15 of the line: 11 and 12 counted from the state at 0.
    if (fields.size() < 13)
        throw ParloBench::BenchError(QStringLiteral("cannot parse /proc/%1/stat").arg(pid));
    const double ticks = fields[11].toDouble() + fields[12].toDouble();
    // The kernel counts in clock ticks: 250 ticks at 100 per second are 2.5 s.
    return ticks / double(sysconf(_SC_CLK_TCK));
}

int ProcessUsage::openFileDescriptors(pid_t pid) {
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    if (!fds.exists())
        throw ParloBench::BenchError(
            QStringLiteral("cannot read %1: the process has gone").arg(fds.path()));
    // Descriptors of sockets and pipes are links whose targets are no real paths; QDir leaves such
    // links out unless System is given.
    return int(fds.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                   .size());
}
