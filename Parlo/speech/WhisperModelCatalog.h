#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

namespace Parlo {

// whisper.cpp's models that Setup offers, compiled into Parlo with each file's exact size and
// SHA-256, and where they come from.
class WhisperModelCatalog {
public:
    struct Model {
        QString name;  // whisper.cpp's name, e.g. "base.en"
        QString title; // short, for Setup
        QString file;  // e.g. "ggml-base.en.bin"
        qint64 bytes;
        QByteArray sha256; // lower-case hex
    };

    static const std::vector<Model>& models();
    static std::optional<Model> find(const QString& name);
    // The folder on the one host the files are fetched from.
    static QUrl source();
    static QString host();
    // The hosts that host's downloads are redirected to (its content delivery network).
    static QStringList redirectDomains();
};

} // namespace Parlo
