#pragma once

#include <QString>

namespace Parlo {

// A downloaded gzip file of a language pack, unpacked in-process with zlib. Every byte that is
// written is counted, so nothing can grow past the bound it is given (a stream of zeros that
// unpacks to gigabytes stops at the bound, sparse or not). Usable on any one thread.
class PackArchive {
public:
    explicit PackArchive(QString path);

    // Unpacks into the new file `destination`. With `expected` ≥ 0 the result must have exactly
    // that size; otherwise it must not exceed `limit`. Throws ServiceError when the stream is
    // damaged, too large or the wrong size, or the disk is full.
    void unpackTo(const QString& destination, qint64 limit, qint64 expected = -1) const;

    // The most a gzip file of `compressed` bytes may unpack to when the catalog states no size:
    // generous for text (dictionaries and language models unpack to 3–6 times their size).
    static qint64 boundFor(qint64 compressed);

private:
    QString path_;
};

} // namespace Parlo
