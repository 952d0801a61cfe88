#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

namespace Parlo {

// The recognition languages Parlo supports and where each one's pack comes from.
class LanguageCatalog {
public:
    struct Entry {
        QString language; // BCP 47, also the pack's folder name
        QUrl archive;     // a .tar.gz holding one folder; empty when the system provides the pack
        std::optional<qint64> size; // bytes of the archive, when known
        QByteArray sha256;          // hex digest of the archive, when known
    };

    // The entries Parlo ships with, sorted by language.
    static const std::vector<Entry>& supported();
    static std::optional<Entry> find(const QString& language);
};

} // namespace Parlo
