/*
 * Matches two views of the kernel's sockets by inode: the table of IPv4 TCP sockets says which
 * ones listen on the port, and the process's open descriptors say which ones it holds. When either
 * can't be read, the answer is false.
 */
#include "ListeningSocket.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <unistd.h>

namespace Parlo {

namespace {

constexpr char listenState[] = "0A";

// The inodes of the sockets in LISTEN state on 127.0.0.1:port (and on 0.0.0.0:port, which
// takes the loopback address's connections too).
QSet<QByteArray> listeningInodes(quint16 port) {
    QSet<QByteArray> inodes;
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return inodes;
    const QByteArray loopback =
        "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    const QByteArray any = "00000000:" + loopback.mid(9);
    table.readLine(); // the heading
    while (!table.atEnd()) {
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() > 9 && (fields[1] == loopback || fields[1] == any) &&
            fields[3] == listenState)
            inodes.insert(fields[9]);
    }
    return inodes;
}

} // namespace

bool ListeningSocket::onlyProcess(qint64 pid, quint16 port) {
    QSet<QByteArray> inodes = listeningInodes(port);
    if (inodes.isEmpty())
        return false;
    QSet<QByteArray> owned;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        char link[64] = {};
        // `readlink` adds no terminator, so its length decides; a failure gives an empty target,
        // which is skipped.
        const auto length =
            ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), link, sizeof link - 1);
        const QByteArray target(link, length > 0 ? length : 0);
        if (target.startsWith("socket:[") && target.endsWith(']'))
            owned.insert(target.mid(8).chopped(1));
    }
    // An inode left over belongs to a socket this process doesn't hold.
    return inodes.subtract(owned).isEmpty();
}

} // namespace Parlo
