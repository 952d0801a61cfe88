/*
 * Answers questions about processes by reading /proc afresh on each call, with no state kept in
 * between. Both searches start from the list of numeric /proc entries, and a process that vanishes
 * before its file is opened is left out. Results are therefore snapshots, and a process started
 * during a scan can be missed.
 */
#include "ProcessTable.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <sys/wait.h>

namespace ParloBench {
namespace {

struct StatLine {
    pid_t parent = 0;
    char state = 0;
};

// The command name in /proc/<pid>/stat is in parentheses and may itself hold ") ", so the fields
// are read after the last ')'.
bool readStat(pid_t pid, StatLine& stat) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = file.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return false;
    // Skips the ')' and the space after it. For "42 (a) b) S 7 1" the rest is "S 7 1", which gives
    // state 'S' and parent 7.
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 2 || fields[0].isEmpty())
        return false;
    stat.state = fields[0][0];
    stat.parent = static_cast<pid_t>(fields[1].toInt());
    return true;
}

QList<pid_t> allProcesses() {
    QList<pid_t> pids;
    const QStringList names =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        bool number = false;
        const int pid = name.toInt(&number);
        if (number)
            pids.append(static_cast<pid_t>(pid));
    }
    return pids;
}

} // namespace

QList<pid_t> ProcessTable::descendantsOf(const QList<pid_t>& roots) {
    // One pass maps each parent to its children, so the walk below needs no further reads. With
    // root 10, 11 under 10 and 12 under 11, it finds 11, then 12.
    QMultiHash<pid_t, pid_t> children;
    for (pid_t pid : allProcesses()) {
        StatLine stat;
        if (readStat(pid, stat) && stat.state != 'Z')
            children.insert(stat.parent, pid);
    }
    QList<pid_t> found;
    QList<pid_t> pending = roots;
    while (!pending.isEmpty()) {
        const pid_t parent = pending.takeLast();
        for (pid_t child : children.values(parent)) {
            // Skips pids already found and roots nested under other roots, so nothing is listed or
            // walked twice.
            if (!found.contains(child) && !roots.contains(child)) {
                found.append(child);
                pending.append(child);
            }
        }
    }
    return found;
}

QList<pid_t> ProcessTable::withEnvironmentEntry(const QByteArray& variable) {
    QList<pid_t> found;
    for (pid_t pid : allProcesses()) {
        QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Entries are separated by NUL bytes, and comparing whole entries keeps "A=1" from
        // matching "A=12".
        const QList<QByteArray> entries = file.readAll().split('\0');
        if (entries.contains(variable) && isRunning(pid))
            found.append(pid);
    }
    return found;
}

bool ProcessTable::isRunning(pid_t pid) {
    StatLine stat;
    return readStat(pid, stat) && stat.state != 'Z' && stat.state != 'X';
}

// WNOHANG returns at once when the child still runs, and the error for a pid that is not a child
// is ignored.
void ProcessTable::reapIfChild(pid_t pid) {
    ::waitpid(pid, nullptr, WNOHANG);
}

} // namespace ParloBench
