/*
 * Turns a catalog entry into a usable language folder. `install` first refuses an unfit entry,
 * then fills a temporary folder through `fetch` and `download`, converts the language model,
 * writes the manifest, reads the result back and moves it into place. Network steps run as
 * coroutines on the calling thread, while unpacking and conversion each get a worker thread. A
 * failure at any step is thrown out of `install`, and the temporary folder goes with its
 * QTemporaryDir. The later helpers rely on `checkEntry` having passed, since they use its names
 * and sizes unchecked.
 */
#include "LanguagePackInstaller.h"

#include "CheckedDownload.h"

#include "LanguageModelConverter.h"
#include "LanguagePack.h"
#include "PackArchive.h"
#include "PackFileWriter.h"
#include "PackPlacement.h"
#include "ParloCore/dictation/ServiceError.h"

#include <QCoreApplication>
#include <QCoroThread>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

namespace Parlo {

namespace {

using ParloCore::ServiceError;

// A language name must start with a letter or digit, so the sweep for this prefix can't match an
// installed language.
const QString workPrefix = QStringLiteral(".download-");

// The language becomes a folder name directly below the root, so slashes, dots and an empty name
// are refused.
bool isPlainName(const QString& language) {
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9-]*$"));
    return name.match(language).hasMatch();
}

// A relative path of plain names: no "..", nothing hidden, nothing a URL or shell would read
// differently.
bool isPlainPath(const QString& path) {
    static const QRegularExpression plain(
        QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9._-]*(/[A-Za-z0-9_][A-Za-z0-9._-]*)*$"));
    // The manifest's name is reserved, because `writeManifest` creates that file itself.
    // "model/mdef" passes; "../mdef", "/mdef", ".mdef" and "model//mdef" do not.
    return plain.match(path).hasMatch() && path != QString::fromLatin1(LanguagePack::manifestName);
}

bool hasSizeAndHash(const LanguageCatalog::Piece& piece) {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    // Zero bytes is a valid size; the catalog's -1 for an unstated one is not. The hash must be 64
    // lower-case digits, the form CheckedDownload compares with.
    return piece.bytes >= 0 && hex.match(QString::fromLatin1(piece.sha256)).hasMatch();
}

// Refuses an entry that isn't complete and plain: every piece with a size and a SHA-256, every
// name inside the pack.
void checkEntry(const LanguageCatalog::Entry& entry) {
    if (!isPlainName(entry.language))
        throw ServiceError(
            QCoreApplication::translate("LanguagePackInstaller", "\"%1\" is not a language.")
                .arg(entry.language));
    if (entry.source.isEmpty())
        throw ServiceError(QCoreApplication::translate(
                               "LanguagePackInstaller",
                               "The %1 language comes with the system and can't be downloaded.")
                               .arg(entry.language));
    QStringList names;
    for (const auto& file : entry.files) {
        // A repeated name is refused because the second file would overwrite the first.
        if (file.pieces.isEmpty() || !isPlainPath(file.name) || names.contains(file.name))
            throw ServiceError(
                QCoreApplication::translate(
                    "LanguagePackInstaller",
                    "The catalog entry of the %1 language names a file Parlo won't write.")
                    .arg(entry.language));
        names << file.name;
        for (const auto& piece : file.pieces) {
            if (!isPlainPath(piece.path))
                throw ServiceError(
                    QCoreApplication::translate(
                        "LanguagePackInstaller",
                        "The catalog entry of the %1 language names a file Parlo won't fetch.")
                        .arg(entry.language));
            if (!hasSizeAndHash(piece))
                throw ServiceError(
                    QCoreApplication::translate("LanguagePackInstaller",
                                                "The catalog entry of the %1 language has no size "
                                                "or checksum for %2, so Parlo won't download it.")
                        .arg(entry.language, piece.path));
        }
    }
    // The acoustic model is a folder and so can't be among the file names; only the form of its
    // path is checked here, and `LanguagePack::read` looks at the finished pack later.
    if (!names.contains(entry.dictionary) || !names.contains(entry.languageModel) ||
        !isPlainPath(entry.acousticModel))
        throw ServiceError(
            QCoreApplication::translate("LanguagePackInstaller",
                                        "The catalog entry of the %1 language is incomplete.")
                .arg(entry.language));
}

// Needs an entry that passed `checkEntry`: an unstated size of -1 would lower the sum.
qint64 downloadBytes(const LanguageCatalog::Entry& entry) {
    qint64 total = 0;
    for (const auto& file : entry.files)
        for (const auto& piece : file.pieces)
            total += piece.bytes;
    return total;
}

// What the pack needs on disk while it is being made: the downloads, what they unpack to (as
// stated, else a typical five times) and the converted language model.
qint64 spaceNeeded(const LanguageCatalog::Entry& entry) {
    qint64 total = 0;
    for (const auto& file : entry.files) {
        qint64 fileBytes = 0;
        for (const auto& piece : file.pieces)
            fileBytes += piece.bytes;
        // A plain file counts once, a gzipped one as the download plus its unpacked form, since
        // both exist while it is unpacked. Pieces of 10 MB with no stated unpacked size count as
        // 10 + 5 * 10 = 60 MB.
        total += fileBytes;
        if (file.gzipped)
            total += file.unpackedBytes >= 0 ? file.unpackedBytes : 5 * fileBytes;
    }
    return total;
}

// Runs `work` on a thread of its own and resumes on the calling thread when it is done;
// rethrows what it threw.
QCoro::Task<> offTheMainThread(std::function<void()> work) {
    std::exception_ptr failure;
    // An exception that left the thread's function would end the program, so it is carried over in
    // `failure`. The worker writes it and this coroutine reads it after the thread has finished,
    // so it needs no lock. `work` and `failure` live in the coroutine's frame, which outlasts the
    // wait.
    const std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    thread->start();
    co_await qCoro(thread.get()).waitForFinished();
    if (failure)
        std::rethrow_exception(failure);
}

void writeManifest(const QString& pack, const LanguageCatalog::Entry& entry,
                   const QString& languageModel) {
    // The paths stay relative to the pack, so they still hold after the folder is moved. The
    // language model is passed in separately because its name is no longer the one in the entry.
    const QJsonObject manifest{{QStringLiteral("language"), entry.language},
                               {QStringLiteral("sampleRate"), 16000},
                               {QStringLiteral("acousticModel"), entry.acousticModel},
                               {QStringLiteral("dictionary"), entry.dictionary},
                               {QStringLiteral("languageModel"), languageModel}};
    const QByteArray json = QJsonDocument(manifest).toJson();
    PackFileWriter file(QDir(pack).filePath(QString::fromLatin1(LanguagePack::manifestName)));
    file.write(json.constData(), json.size());
    file.finish();
}

} // namespace

LanguagePackInstaller::LanguagePackInstaller(QString root, bool allowLoopbackHttp)
    : root_(std::move(root))
    , allowLoopbackHttp_(allowLoopbackHttp) {
    sweepStaleDownloads();
}

// Must not run while an install is under way in the same root, since the pattern matches its work
// folder as well. QDir::Hidden is needed to see names that begin with a dot. A root that doesn't
// exist yet lists nothing.
void LanguagePackInstaller::sweepStaleDownloads() const {
    QDir root(root_);
    for (const auto& name :
         root.entryList({workPrefix + u'*'}, QDir::AllEntries | QDir::Hidden | QDir::System))
        QDir(root.filePath(name)).removeRecursively();
}

// The list of domains stays empty, so a host must match one of the entry's hosts exactly; its
// subdomains don't count.
bool LanguagePackInstaller::isAllowed(const QUrl& address, const QStringList& hosts) const {
    return CheckedDownload::Hosts{hosts, {}, allowLoopbackHttp_}.allow(address);
}

// The parameters are taken by value because the coroutine goes on after the caller's expression
// has ended, when references could dangle.
QCoro::Task<> LanguagePackInstaller::install(LanguageCatalog::Entry entry, Progress onProgress) {
    checkEntry(entry);
    // Checking the folder's address covers the first address of every piece: `checkEntry` admits
    // plain relative paths only, and these can't change the scheme or host. Redirects are checked
    // during the download.
    if (!isAllowed(entry.source, entry.hosts))
        throw ServiceError(
            QCoreApplication::translate("LanguagePackInstaller",
                                        "The address of the language pack is not secure: %1")
                .arg(entry.source.toDisplayString()));
    // The root must exist before a temporary folder can be created in it.
    if (!QDir().mkpath(root_))
        throw ServiceError(
            QCoreApplication::translate("LanguagePackInstaller", "Couldn't create the folder %1.")
                .arg(root_));
    PackFileWriter::requireFreeSpace(root_, spaceNeeded(entry));
    // Hidden, so that nothing lists it as a language while it is being filled.
    QTemporaryDir work(root_ + u'/' + workPrefix + entry.language + QStringLiteral("-XXXXXX"));
    if (!work.isValid())
        throw ServiceError(
            QCoreApplication::translate("LanguagePackInstaller", "Couldn't create a folder in %1.")
                .arg(root_));
    // The pack is a subfolder of the work folder, so the compressed downloads can lie beside it
    // and aren't moved along with it. Both are below the root, which keeps the final move within
    // one folder tree.
    const QString pack = work.filePath(entry.language);
    QDir().mkdir(pack);

    co_await fetch(entry, pack, work.path(), onProgress);
    // Lambdas are declared outside the co_await expressions: GCC 12 miscompiles them inside.
    const auto finishPack = [&] {
        const QDir dir(pack);
        // The suffix is added to the whole name: "en.lm" becomes "en.lm.bin". The text model is
        // removed once it has been converted, and the manifest is written last, naming the binary.
        const QString binary = entry.languageModel + QStringLiteral(".bin");
        LanguageModelConverter::toBinary(dir.filePath(entry.languageModel), dir.filePath(binary));
        QFile::remove(dir.filePath(entry.languageModel));
        writeManifest(pack, entry, binary);
    };
    co_await offTheMainThread(finishPack);
    // Reading the pack back through LanguagePack catches what the entry's checks can't, such as an
    // acoustic model folder that none of the files created.
    const auto installed = LanguagePack::read(pack);
    if (!installed || installed->language != entry.language)
        throw ServiceError(QCoreApplication::translate("LanguagePackInstaller",
                                                       "The %1 language pack is incomplete.")
                               .arg(entry.language));
    // Comes after all checks, so a failed install leaves an earlier version of the language as it
    // was.
    PackPlacement::replace(pack, root_ + u'/' + entry.language);
    if (onProgress)
        onProgress(1.0);
}

QCoro::Task<> LanguagePackInstaller::fetch(LanguageCatalog::Entry entry, QString pack, QString work,
                                           Progress onProgress) {
    // At least 1, so that an entry whose files are all empty doesn't divide by zero.
    const qint64 total = std::max<qint64>(1, downloadBytes(entry));
    qint64 done = 0;
    const auto onBytes = [&](qint64 bytes) {
        done += bytes;
        // Stops at 0.99 because conversion and placement still follow; `install` reports 1.0
        // itself. Of 200 bytes, 50 give 0.25 and all 200 give 0.99.
        if (onProgress)
            onProgress(std::min(0.99, static_cast<double>(done) / static_cast<double>(total)));
    };
    const QDir packDir(pack);
    for (qsizetype index = 0; index < entry.files.size(); ++index) {
        const LanguageCatalog::File& file = entry.files[index];
        const QString target = packDir.filePath(file.name);
        packDir.mkpath(QFileInfo(target).path());
        // Compressed files are named by their index, outside the pack, so they can't collide with
        // each other or with a pack file.
        const QString downloaded =
            file.gzipped ? QDir(work).filePath(QString::number(index) + QStringLiteral(".gz"))
                         : target;
        {
            // One writer takes all pieces in catalog order, which is what joins them. The block
            // ends its life before the unpacking opens the same file.
            PackFileWriter writer(downloaded);
            for (const auto& piece : file.pieces) {
                // The source must end in a slash, or its last part is replaced: "/packs/en/" with
                // "model/mdef" gives "/packs/en/model/mdef", but "/packs/en" gives
                // "/packs/model/mdef".
                const QUrl address = entry.source.resolved(QUrl(piece.path));
                co_await download(address, entry.hosts, piece, &writer, onBytes);
            }
            writer.finish();
        }
        if (!file.gzipped)
            continue;
        // The stated sizes equal the real ones here, because a piece of another size would have
        // thrown. The sum sets the bound for unpacking; `unpackedBytes` is -1 when the catalog
        // states no size.
        qint64 compressed = 0;
        for (const auto& piece : file.pieces)
            compressed += piece.bytes;
        const auto unpack = [&] {
            PackArchive(downloaded)
                .unpackTo(target, PackArchive::boundFor(compressed), file.unpackedBytes);
        };
        co_await offTheMainThread(unpack);
        // Frees the space before the next file is fetched.
        QFile::remove(downloaded);
    }
}

QCoro::Task<> LanguagePackInstaller::download(QUrl address, QStringList hosts,
                                              LanguageCatalog::Piece piece, PackFileWriter* file,
                                              std::function<void(qint64)> onBytes) {
    // The object must outlive the fetch, which uses its members; as a local of this coroutine it
    // does. The same hosts apply to redirects.
    CheckedDownload checked(network_, {hosts, {}, allowLoopbackHttp_});
    co_await checked.fetch(address, piece.bytes, piece.sha256, file, std::move(onBytes));
}

} // namespace Parlo
