#pragma once

#include "LanguageCatalog.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <functional>

namespace Parlo {

class PackFileWriter;

// Downloads a language of the catalog and installs it as `<root>/<language>/`. Every file is
// fetched from the entry's own hosts only, capped at and checked against the size and SHA-256
// the catalog states (an entry without them is refused), gzip files are unpacked within a
// bound, the ARPA language model is converted once to the binary form, and the finished folder
// is renamed into place, so a language is either fully installed or not at all. All of it
// happens in a hidden folder `<root>/.download-<language>-XXXXXX` that a later start sweeps
// away if Parlo was killed meanwhile. Nothing of a pack is run. Lives on the main thread.
class LanguagePackInstaller : public QObject {
public:
    using Progress = std::function<void(double fraction)>; // 0 to 1

    // `allowLoopbackHttp` also accepts plain http to 127.0.0.1 / ::1 / localhost (for tests);
    // every other address must be https. Sweeps what interrupted installs left in `root`.
    explicit LanguagePackInstaller(QString root, bool allowLoopbackHttp = false);

    // Throws ServiceError with a user-facing description when the language cannot be installed.
    QCoro::Task<> install(LanguageCatalog::Entry entry, Progress onProgress = {});

    // Removes the leftovers of interrupted installs from `root`.
    void sweepStaleDownloads() const;

private:
    bool isAllowed(const QUrl& address, const QStringList& hosts) const;
    QCoro::Task<> fetch(LanguageCatalog::Entry entry, QString pack, QString work,
                        Progress onProgress);
    QCoro::Task<> download(QUrl address, QStringList hosts, LanguageCatalog::Piece piece,
                           PackFileWriter* file, std::function<void(qint64)> onBytes);

    QString root_;
    bool allowLoopbackHttp_;
    QNetworkAccessManager network_;
};

} // namespace Parlo
