/*
 * Inflates a gzip file to disk through two fixed buffers, so memory use does not grow with the
 * archive. Input is read in 64 KiB chunks, fed to one zlib stream, and each chunk of output is
 * counted against the bound before a PackFileWriter stores it. Failures leave as ServiceError, and
 * a partly written destination stays on disk for the caller to remove.
 */
#include "PackArchive.h"

#include "PackFileWriter.h"
#include "ParloCore/dictation/ServiceError.h"

#include <QCoreApplication>
#include <QFile>
#include <array>
#include <zlib.h>

namespace Parlo {

namespace {

[[noreturn]] void damaged() {
    throw ParloCore::ServiceError(
        QCoreApplication::translate("PackArchive", "The language pack archive is damaged."));
}

[[noreturn]] void tooLarge() {
    throw ParloCore::ServiceError(QCoreApplication::translate(
        "PackArchive", "The language pack archive unpacks to more than it should."));
}

// Owns a zlib inflate stream that reads gzip members.
class Inflater {
public:
    // Adding 16 to the window bits makes zlib accept only gzip framing and verify each member's
    // checksum and length.
    Inflater() {
        if (inflateInit2(&stream_, 16 + MAX_WBITS) != Z_OK)
            damaged();
    }
    ~Inflater() { inflateEnd(&stream_); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    z_stream& stream() { return stream_; }

private:
    z_stream stream_{};
};

} // namespace

PackArchive::PackArchive(QString path)
    : path_(std::move(path)) {}

qint64 PackArchive::boundFor(qint64 compressed) {
    // The constant part leaves room for tiny files: 1000 bytes may unpack to 20000 + 1048576 =
    // 1068576 bytes.
    return 20 * compressed + 1024 * 1024;
}

void PackArchive::unpackTo(const QString& destination, qint64 limit, qint64 expected) const {
    QFile input(path_);
    if (!input.open(QIODevice::ReadOnly))
        damaged();
    PackFileWriter output(destination);
    // Zero is a real expected size; only a negative one selects `limit`.
    const qint64 bound = expected >= 0 ? expected : limit;
    Inflater inflater;
    z_stream& stream = inflater.stream();
    std::array<char, 64 * 1024> in{};
    std::array<char, 256 * 1024> out{};
    qint64 written = 0;
    int status = Z_OK;
    bool outputWasFull = false; // zlib may hold more output for the same input
    while (true) {
        // Pending output must be drained before reading on, or end of input would break the loop
        // and lose it.
        if (stream.avail_in == 0 && !outputWasFull) {
            const qint64 read = input.read(in.data(), in.size());
            if (read < 0)
                damaged();
            if (read == 0)
                break;
            stream.next_in = reinterpret_cast<Bytef*>(in.data());
            stream.avail_in = static_cast<uInt>(read);
        }
        // Files split for hosting may hold several gzip members one after the other.
        if (status == Z_STREAM_END) {
            if (inflateReset(&stream) != Z_OK)
                damaged();
            status = Z_OK;
        }
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        status = inflate(&stream, Z_NO_FLUSH);
        // Z_BUF_ERROR only means no progress was possible, as when the last call exactly filled
        // the buffer and no input remains; the loop then reads more.
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            damaged();
        outputWasFull = status != Z_STREAM_END && stream.avail_out == 0;
        const qint64 produced = static_cast<qint64>(out.size()) - stream.avail_out;
        if (written + produced > bound)
            tooLarge();
        output.write(out.data(), produced);
        written += produced;
    }
    // Empty input leaves the status at Z_OK, and a truncated member never reaches its end, so both
    // are refused here.
    if (status != Z_STREAM_END)
        damaged();
    if (expected >= 0 && written != expected)
        throw ParloCore::ServiceError(QCoreApplication::translate(
            "PackArchive", "The language pack archive unpacks to the wrong size."));
    output.finish();
}

} // namespace Parlo
