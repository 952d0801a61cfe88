#pragma once

#include "CheckedDownload.h"
#include "WhisperModelCatalog.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <functional>
#include <memory>

namespace Parlo {

// Downloads whisper.cpp models of the catalog into `<root>/<file>`: fetched from the catalog's
// host only, capped at and checked against the stated size and SHA-256, written in a hidden
// folder `<root>/.download-XXXXXX` and renamed into place, so a model file is either whole or
// absent. A later start sweeps away what a killed download left. Main thread only.
class WhisperModelInstaller : public QObject {
public:
    using Progress = std::function<void(double fraction)>; // 0 to 1

    static QString defaultRoot();

    // The catalog's host over https, or (for tests) another source and its hosts.
    explicit WhisperModelInstaller(QString root = defaultRoot());
    WhisperModelInstaller(QString root, QUrl source, CheckedDownload::Hosts hosts);

    QString pathOf(const WhisperModelCatalog::Model& model) const;
    // The file is there with its stated size.
    bool isInstalled(const WhisperModelCatalog::Model& model) const;
    // Throws ServiceError with a user-facing description; nothing is left behind then.
    QCoro::Task<> install(WhisperModelCatalog::Model model, Progress onProgress = {});
    // Ends the download in flight, which then fails with "The download was cancelled."
    void cancel();
    void remove(const WhisperModelCatalog::Model& model) const;

private:
    void sweepStaleDownloads() const;

    QString root_;
    QUrl source_;
    CheckedDownload::Hosts hosts_;
    QNetworkAccessManager network_;
    CheckedDownload* inFlight_ = nullptr;
};

} // namespace Parlo
