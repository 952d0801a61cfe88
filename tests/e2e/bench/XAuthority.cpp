/*
 * Builds one binary entry in memory, then writes it over whatever the file held.
 */
#include "XAuthority.h"

#include "BenchError.h"

#include <QFile>

namespace ParloBench {
namespace {

constexpr quint16 familyWild = 0xffff;

// Writes a big-endian 16-bit length, then the bytes, so a field may hold at most 65535 bytes. The
// 18-character protocol name gets the prefix 00 12.
void appendCounted(QByteArray& out, const QByteArray& field) {
    out.append(static_cast<char>((field.size() >> 8) & 0xff));
    out.append(static_cast<char>(field.size() & 0xff));
    out.append(field);
}

} // namespace

void writeWildcardXAuthority(const QString& path, const QByteArray& cookie) {
    QByteArray entry;
    entry.append(static_cast<char>(familyWild >> 8));
    entry.append(static_cast<char>(familyWild & 0xff));
    // An empty field is still written as the length 00 00, because readers expect the fields in
    // this fixed order.
    appendCounted(entry, {}); // address
    appendCounted(entry, {}); // display number
    appendCounted(entry, QByteArrayLiteral("MIT-MAGIC-COOKIE-1"));
    appendCounted(entry, cookie);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(entry) != entry.size())
        throw BenchError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace ParloBench
