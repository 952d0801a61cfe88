#pragma once

#include <QString>

namespace Parlo {

// Writes one file of a language pack with plain POSIX calls, so that a full disk is told apart
// from other failures. Throws ServiceError with a user-facing description; a full disk (or an
// exhausted quota) reads "There isn't enough free disk space…". Not copyable; closes on
// destruction. Usable on any one thread.
class PackFileWriter {
public:
    enum class Mode { Create, Append };

    PackFileWriter(const QString& path, Mode mode = Mode::Create);
    ~PackFileWriter();
    PackFileWriter(const PackFileWriter&) = delete;
    PackFileWriter& operator=(const PackFileWriter&) = delete;

    void write(const char* data, qint64 size);
    // Flushes the data to the disk and closes the file.
    void finish();

    // Throws the full-disk error when the file system holding `folder` has fewer than `bytes`
    // free for this user.
    static void requireFreeSpace(const QString& folder, qint64 bytes);
    static QString fullDiskText();

private:
    [[noreturn]] void fail(int error) const;

    QString path_;
    int descriptor_ = -1;
};

} // namespace Parlo
