#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <vector>

namespace Parlo {

// The recognition languages Parlo supports and where each one's files come from. The catalog is
// a data file compiled into Parlo (`:/parlo/speech/catalog.json`): per language, the address of
// a folder and every file of the pack in it with its size and SHA-256.
class LanguageCatalog {
public:
    // One download: `path` is relative to the entry's `source`. `bytes` is -1 and `sha256` empty
    // when the catalog does not state them; the installer refuses such an entry.
    struct Piece {
        QString path;
        qint64 bytes = -1;
        QByteArray sha256; // lower-case hex
    };

    // One file of the pack: its pieces are fetched one after the other and joined; with
    // `gzipped`, the joined file is a gzip stream that unpacks to `name`.
    struct File {
        QString name; // where it goes inside the pack
        QList<Piece> pieces;
        bool gzipped = false;
        qint64 unpackedBytes = -1; // the size `name` must have after unpacking, when stated
    };

    struct Entry {
        QString language; // BCP 47, also the pack's folder name
        QUrl source;      // a folder address ending in '/'; empty when the system provides the pack
        QStringList hosts; // the hosts the files may come from (also after a redirect)
        QList<File> files;
        QString acousticModel; // paths inside the pack
        QString dictionary;
        QString languageModel;
    };

    // The entries Parlo ships with, sorted by language.
    static const std::vector<Entry>& supported();
    static std::optional<Entry> find(const QString& language);

    // The entries of a catalog document; entries that are not objects or have no language are
    // skipped. Sizes and hashes are taken as they are and checked only when installing.
    static std::vector<Entry> parse(const QByteArray& json);
};

} // namespace Parlo
