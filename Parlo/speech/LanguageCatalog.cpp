/*
 * Turns the catalog's JSON into entries sorted by language. Parsing is lenient: missing or
 * mistyped values become empty strings or -1 instead of errors, and the installer decides later
 * whether an entry can be used. The built-in catalog is parsed on first use and kept for the life
 * of the process.
 */
#include "LanguageCatalog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace Parlo {

namespace {

// A size that is missing, not a number or not whole becomes -1. The hash is lower-cased because
// the installer compares it with lower-case hex.
LanguageCatalog::Piece pieceOf(const QJsonObject& json) {
    return {json.value(u"path").toString(),
            json.value(u"bytes").isDouble() ? json.value(u"bytes").toInteger(-1) : -1,
            json.value(u"sha256").toString().toLower().toLatin1()};
}

// A file is either a list of parts or a single piece described by the object itself.
LanguageCatalog::File fileOf(const QJsonObject& json) {
    LanguageCatalog::File file;
    if (json.contains(u"parts")) {
        for (const auto& part : json.value(u"parts").toArray())
            file.pieces.append(pieceOf(part.toObject()));
    } else {
        file.pieces.append(pieceOf(json));
    }
    const QString unpackTo = json.value(u"unpackTo").toString();
    file.gzipped = !unpackTo.isEmpty();
    // Without `unpackTo` the file keeps the path of its first piece. An empty parts list gives an
    // empty name here rather than a failure.
    file.name = file.gzipped ? unpackTo : file.pieces.value(0).path;
    if (json.value(u"unpackedBytes").isDouble())
        file.unpackedBytes = json.value(u"unpackedBytes").toInteger(-1);
    return file;
}

} // namespace

std::vector<LanguageCatalog::Entry> LanguageCatalog::parse(const QByteArray& json) {
    // Malformed JSON yields an empty object and so an empty list.
    const QJsonObject catalog = QJsonDocument::fromJson(json).object();
    QStringList hosts;
    for (const auto& host : catalog.value(u"hosts").toArray())
        hosts << host.toString();
    std::vector<Entry> entries;
    for (const auto& value : catalog.value(u"languages").toArray()) {
        const QJsonObject language = value.toObject();
        Entry entry;
        entry.language = language.value(u"language").toString();
        if (entry.language.isEmpty())
            continue;
        entry.source = QUrl(language.value(u"source").toString());
        // The host list is stated once for the whole catalog and copied into each entry.
        entry.hosts = hosts;
        for (const auto& file : language.value(u"files").toArray())
            entry.files.append(fileOf(file.toObject()));
        entry.acousticModel = language.value(u"acousticModel").toString();
        entry.dictionary = language.value(u"dictionary").toString();
        entry.languageModel = language.value(u"languageModel").toString();
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.language < b.language; });
    return entries;
}

const std::vector<LanguageCatalog::Entry>& LanguageCatalog::supported() {
    // Initialising a local static is thread-safe, and the returned reference stays valid
    // afterwards.
    static const std::vector<Entry> entries = [] {
        QFile file(QStringLiteral(":/parlo/speech/catalog.json"));
        file.open(QIODevice::ReadOnly);
        return parse(file.readAll());
    }();
    return entries;
}

std::optional<LanguageCatalog::Entry> LanguageCatalog::find(const QString& language) {
    for (const auto& entry : supported())
        if (entry.language == language)
            return entry;
    return std::nullopt;
}

} // namespace Parlo
