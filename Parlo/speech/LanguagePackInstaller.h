#pragma once

#include "LanguageCatalog.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <functional>

namespace Parlo {

// Downloads a language of the catalog and installs it as `<root>/<language>/`. The archive is
// fetched into a hidden temporary folder inside `root`, checked (size, SHA-256 when the catalog
// has one, listing), unpacked there, validated as a complete pack and then renamed into place in
// one step, so a language is either fully installed or not at all. Nothing of a pack is run.
// Lives on the main thread.
class LanguagePackInstaller : public QObject {
public:
    using Progress = std::function<void(double fraction)>; // 0 to 1

    // `allowLoopbackHttp` also accepts plain http to 127.0.0.1 / ::1 / localhost (for tests);
    // every other address must be https.
    explicit LanguagePackInstaller(QString root, bool allowLoopbackHttp = false);

    // Throws ServiceError with a user-facing description when the language cannot be installed.
    QCoro::Task<> install(LanguageCatalog::Entry entry, Progress onProgress = {});

private:
    bool isAllowed(const QUrl& address) const;
    QCoro::Task<> download(QUrl address, QString file, LanguageCatalog::Entry entry,
                           Progress onProgress);

    QString root_;
    bool allowLoopbackHttp_;
    QNetworkAccessManager network_;
};

} // namespace Parlo
