/*
 * Moves a finished folder to its target by renames alone, so no file contents are copied and both
 * paths must be on one file system. The automatic method tries a plain move, then an exchange with
 * the existing target, and falls back to ordinary renames only if the flags are unsupported.
 */
#include "PackPlacement.h"

#include "ParloCore/dictation/ServiceError.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace Parlo {

namespace {

[[noreturn]] void fail(int error) {
    throw ParloCore::ServiceError(
        QCoreApplication::translate("PackPlacement", "Couldn't install the language pack: %1")
            .arg(QString::fromLocal8Bit(std::strerror(error))));
}

// EINVAL: the file system does not know the flag; ENOSYS: the kernel lacks the call.
bool unsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP;
}

int renameWith(const QByteArray& from, const QByteArray& to, unsigned int flags) {
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), flags);
}

void replaceByPlainRenames(const QByteArray& from, const QByteArray& to, const QByteArray& aside) {
    // This also succeeds when the target is an empty directory, which rename replaces; only a
    // filled one needs the steps below.
    if (::rename(from.constData(), to.constData()) == 0)
        return;
    if (errno != ENOTEMPTY && errno != EEXIST)
        fail(errno);
    if (::rename(to.constData(), aside.constData()) != 0)
        fail(errno);
    if (::rename(from.constData(), to.constData()) != 0) {
        // Saved first, because the rename that puts the old pack back may overwrite errno.
        const int error = errno;
        ::rename(aside.constData(), to.constData());
        fail(error);
    }
}

} // namespace

void PackPlacement::replace(const QString& folder, const QString& target, Method method) {
    const QByteArray from = QFile::encodeName(folder);
    const QByteArray to = QFile::encodeName(target);
    const QByteArray aside = QFile::encodeName(folder + QStringLiteral(".replaced"));
    if (method == Method::Automatic) {
        if (renameWith(from, to, RENAME_NOREPLACE) == 0)
            return;
        // After an exchange, the old pack sits at `folder`.
        if (errno == EEXIST && renameWith(from, to, RENAME_EXCHANGE) == 0)
            return;
        // errno comes from whichever call failed last, so an exchange the file system lacks also
        // reaches the fallback.
        if (!unsupported(errno))
            fail(errno);
    }
    replaceByPlainRenames(from, to, aside);
}

} // namespace Parlo
