/*
 * Puts a catalog model into the root folder by fetching it into a temporary folder inside that
 * root and renaming the result to its final name. install() checks the model's fields, the address
 * and the folder before the fetch, and throws a ServiceError when one of them fails. While the
 * fetch runs, inFlight_ is the link through which cancel() reaches it. The constructor's sweep
 * takes every work folder under the root, so it belongs before any install() there.
 */
#include "WhisperModelInstaller.h"

#include "PackFileWriter.h"
#include "ParloCore/dictation/ServiceError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

namespace Parlo {

namespace {

using ParloCore::ServiceError;

// install() names its work folder with this and the sweep finds leftovers by it, so both must use
// the same prefix.
const QString workPrefix = QStringLiteral(".download-");

// Rejects the empty name, a leading dot and any slash, which keeps pathOf() inside the root:
// "ggml-base.en.bin" passes, "../x" and "a/b" do not.
bool isPlainFileName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9._-]*$"));
    return plain.match(name).hasMatch();
}

} // namespace

QString WhisperModelInstaller::defaultRoot() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/parlo/whisper-models");
}

WhisperModelInstaller::WhisperModelInstaller(QString root)
    : WhisperModelInstaller(
          std::move(root), WhisperModelCatalog::source(),
          {{WhisperModelCatalog::host()}, WhisperModelCatalog::redirectDomains(), false}) {}

WhisperModelInstaller::WhisperModelInstaller(QString root, QUrl source,
                                             CheckedDownload::Hosts hosts)
    : root_(std::move(root))
    , source_(std::move(source))
    , hosts_(std::move(hosts)) {
    sweepStaleDownloads();
}

void WhisperModelInstaller::sweepStaleDownloads() const {
    QDir root(root_);
    // QDir::Hidden is needed because the prefix starts with a dot.
    for (const auto& name :
         root.entryList({workPrefix + u'*'}, QDir::AllEntries | QDir::Hidden | QDir::System))
        QDir(root.filePath(name)).removeRecursively();
}

QString WhisperModelInstaller::pathOf(const WhisperModelCatalog::Model& model) const {
    return QDir(root_).filePath(model.file);
}

// Reads no content: the hash goes into the download, and here the exact byte count decides. A file
// one byte short counts as not installed.
bool WhisperModelInstaller::isInstalled(const WhisperModelCatalog::Model& model) const {
    const QFileInfo file(pathOf(model));
    return isPlainFileName(model.file) && file.isFile() && file.size() == model.bytes;
}

void WhisperModelInstaller::cancel() {
    // Null while no fetch is running; cancelling then does nothing.
    if (inFlight_)
        inFlight_->cancel();
}

void WhisperModelInstaller::remove(const WhisperModelCatalog::Model& model) const {
    if (isPlainFileName(model.file))
        QFile::remove(pathOf(model));
}

// Both parameters are taken by value because the coroutine still uses them after co_await
// suspends, when the caller's own objects may be gone.
QCoro::Task<> WhisperModelInstaller::install(WhisperModelCatalog::Model model,
                                             Progress onProgress) {
    // A SHA-256 is 32 bytes, so its hex form has 64 digits.
    if (!isPlainFileName(model.file) || model.bytes < 0 || model.sha256.size() != 64)
        throw ServiceError(QCoreApplication::translate("WhisperModelInstaller",
                                                       "The model %1 can't be downloaded.")
                               .arg(model.name));
    // Resolving replaces whatever follows the last slash of source_, so source_ has to end in one:
    // from "main/" the file lands inside that folder, from "main" it would take the folder's
    // place.
    const QUrl address = source_.resolved(QUrl(model.file));
    if (!hosts_.allow(address))
        throw ServiceError(QCoreApplication::translate("WhisperModelInstaller",
                                                       "The address of the model is not secure: %1")
                               .arg(address.toDisplayString()));
    if (!QDir().mkpath(root_))
        throw ServiceError(
            QCoreApplication::translate("WhisperModelInstaller", "Couldn't create the folder %1.")
                .arg(root_));
    PackFileWriter::requireFreeSpace(root_, model.bytes);
    // Deletes itself and its content when the coroutine ends, by return or by exception, so a
    // failed download leaves no partial file.
    QTemporaryDir work(root_ + u'/' + workPrefix + QStringLiteral("XXXXXX"));
    if (!work.isValid())
        throw ServiceError(
            QCoreApplication::translate("WhisperModelInstaller", "Couldn't create a folder in %1.")
                .arg(root_));
    const QString downloaded = work.filePath(model.file);
    qint64 done = 0;
    const auto onBytes = [&](qint64 bytes) {
        done += bytes;
        // Held at 0.99 until the file is in place: when all 147'964'211 bytes of "base.en" have
        // arrived, 1.0 is capped to 0.99, and 1.0 follows after the rename. The inner max avoids a
        // division by zero for a stated size of 0.
        if (onProgress)
            onProgress(std::min(0.99, static_cast<double>(done) /
                                          static_cast<double>(std::max<qint64>(1, model.bytes))));
    };
    {
        PackFileWriter writer(downloaded);
        CheckedDownload download(network_, hosts_);
        // Points at a local of this block, so it is cleared on both ways out; otherwise cancel()
        // would reach a destroyed download.
        inFlight_ = &download;
        try {
            co_await download.fetch(address, model.bytes, model.sha256, &writer, onBytes);
        } catch (...) {
            inFlight_ = nullptr;
            throw;
        }
        inFlight_ = nullptr;
        writer.finish();
    }
    // Same folder, same file system: the model appears whole or not at all.
    if (std::rename(QFile::encodeName(downloaded).constData(),
                    QFile::encodeName(pathOf(model)).constData()) != 0)
        throw ServiceError(
            QCoreApplication::translate("WhisperModelInstaller", "Couldn't put the model into %1.")
                .arg(root_));
    if (onProgress)
        onProgress(1.0);
}

} // namespace Parlo
