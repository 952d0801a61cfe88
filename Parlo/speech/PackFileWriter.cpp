/*
 * Writes a file through a raw descriptor and turns errno values into ServiceError texts. The
 * constructor opens the file, `write` may be called repeatedly, and `finish` comes last, because
 * only it reports errors from syncing and closing. Without `finish`, the destructor closes the
 * descriptor silently and leaves the partial file in place.
 */
#include "PackFileWriter.h"

#include "ParloCore/dictation/ServiceError.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace Parlo {

namespace {

bool meansFullDisk(int error) {
    return error == ENOSPC || error == EDQUOT;
}

} // namespace

PackFileWriter::PackFileWriter(const QString& path, Mode mode)
    : path_(path) {
    // Create refuses a path that already exists, Append one that does not; neither follows a
    // symbolic link in the last path component.
    const int flags =
        O_WRONLY | O_CLOEXEC | O_NOFOLLOW | (mode == Mode::Create ? O_CREAT | O_EXCL : O_APPEND);
    descriptor_ = ::open(QFile::encodeName(path).constData(), flags, 0644);
    if (descriptor_ < 0)
        fail(errno);
}

PackFileWriter::~PackFileWriter() {
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

void PackFileWriter::write(const char* data, qint64 size) {
    // A single call may store only part of the data, so the loop advances by what was accepted.
    while (size > 0) {
        const ssize_t written = ::write(descriptor_, data, static_cast<size_t>(size));
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes sets no errno and would loop forever, so it is treated as a full
        // disk.
        if (written <= 0)
            fail(written < 0 ? errno : ENOSPC);
        data += written;
        size -= written;
    }
}

void PackFileWriter::finish() {
    if (::fsync(descriptor_) != 0)
        fail(errno);
    const int result = ::close(descriptor_);
    // Cleared before the result is checked, so that the destructor cannot close the same number
    // again after a throw.
    descriptor_ = -1;
    if (result != 0)
        fail(errno);
}

void PackFileWriter::requireFreeSpace(const QString& folder, qint64 bytes) {
    struct statvfs info {};
    // Without figures the check is skipped; a disk that is really full still fails in `write`.
    if (::statvfs(QFile::encodeName(folder).constData(), &info) != 0)
        return;
    const auto available = static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
    if (bytes > 0 && available < static_cast<unsigned long long>(bytes))
        throw ParloCore::ServiceError(fullDiskText());
}

QString PackFileWriter::fullDiskText() {
    return QCoreApplication::translate("PackFileWriter",
                                       "There isn't enough free disk space for the language pack.");
}

void PackFileWriter::fail(int error) const {
    if (meansFullDisk(error))
        throw ParloCore::ServiceError(fullDiskText());
    throw ParloCore::ServiceError(
        QCoreApplication::translate("PackFileWriter", "Couldn't save the language pack: %1")
            .arg(QString::fromLocal8Bit(std::strerror(error))));
}

} // namespace Parlo
