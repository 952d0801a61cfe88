/*
 * Inserts, looks up, renames, exports and imports dictionary terms through a ModelContext. A term
 * is validated first and then normalised; the duplicate search compares the normalised form, so
 * spellings that differ only in case meet in one entry. Import splits a text into lines and
 * inserts them one at a time, while reading and decoding a file needs no context.
 */
#include "DictionaryOperations.h"

#include "DictionaryEntry.h"
#include "DictionaryError.h"
#include "ModelContext.h"

#include <QFile>
#include <QStringDecoder>

namespace ParloCore {

namespace {
DictionaryEntry* findDuplicate(const QString& normalized, ModelContext& context) {
    // Fetches see unsaved inserts, so a term added a moment ago is found too. An empty result
    // makes value(0) null.
    const QList<DictionaryEntry*> found = context.fetch<DictionaryEntry>(
        {Predicate::equals(QStringLiteral("normalizedTerm"), normalized), {}, 1});
    return found.value(0);
}

bool isLineSeparator(QChar character) {
    switch (character.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// Every line, empty ones too, but nothing after a final separator; a carriage return followed by
// a line feed is one separator.
QStringList lines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    // The extra pass at text.size() closes a last line that has no separator: "a\r\n\nb" gives
    // "a", an empty line and "b". After "a\n" start is already 2, the size, so nothing more is
    // added.
    for (qsizetype position = 0; position <= text.size(); ++position) {
        if (position < text.size() && !isLineSeparator(text[position]))
            continue;
        if (position < text.size() || position > start)
            lines.append(text.mid(start, position - start));
        if (position + 1 < text.size() && text[position] == u'\r' && text[position + 1] == u'\n')
            ++position;
        start = position + 1;
    }
    return lines;
}
} // namespace

DictionaryEntry* insertDictionaryEntry(const QString& term, ModelContext& context) {
    const QString validated = DictionaryEntry::validated(term);
    if (DictionaryEntry* duplicate = findDuplicate(DictionaryEntry::normalize(validated), context))
        return duplicate;
    return context.insert(std::make_unique<DictionaryEntry>(validated));
}

DictionaryEntry* existingDictionaryEntry(const QString& term, ModelContext& context) {
    return findDuplicate(DictionaryEntry::normalize(DictionaryEntry::validated(term)), context);
}

void updateDictionaryEntry(DictionaryEntry& entry, const QString& term, ModelContext& context) {
    const QString validated = DictionaryEntry::validated(term);
    const QString normalized = DictionaryEntry::normalize(validated);
    DictionaryEntry* duplicate = findDuplicate(normalized, context);
    // Finding the entry itself is no conflict: "qt" may become "Qt", as both normalise to "qt".
    // The setters come after this check, so a refusal changes nothing.
    if (duplicate && duplicate->id() != entry.id())
        throw DictionaryError(DictionaryError::Case::duplicate);
    entry.setTerm(validated);
    entry.setNormalizedTerm(normalized);
    entry.setUpdatedAt(QDateTime::currentDateTimeUtc());
}

QString exportDictionary(ModelContext& context) {
    const QList<DictionaryEntry*> entries = context.fetch<DictionaryEntry>(
        {{}, {SortDescriptor::localizedStandard(QStringLiteral("normalizedTerm"))}, {}});
    QString text;
    for (const DictionaryEntry* entry : entries) {
        text += entry->term();
        text += u'\n';
    }
    // An empty dictionary gives a lone line feed, which import reads as one blank line and counts
    // as skipped.
    if (entries.isEmpty())
        text = QStringLiteral("\n");
    return text;
}

DictionaryImportCounts importDictionary(const QString& text, ModelContext& context) {
    DictionaryImportCounts counts;
    for (const QString& line : lines(text)) {
        const qint64 before = context.count<DictionaryEntry>();
        try {
            insertDictionaryEntry(line, context);
        } catch (const ServiceError&) {
            ++counts.skipped;
            continue;
        }
        // Insertion returns an entry for new and known terms alike, so a grown count is what tells
        // an addition.
        const qint64 after = context.count<DictionaryEntry>();
        if (after > before)
            ++counts.added;
        else
            ++counts.skipped;
    }
    return counts;
}

QString decodeDictionaryFile(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end an error instead of state kept for another
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // Decoding runs during the conversion to QString above, so the error flag means nothing before
    // it.
    if (decoder.hasError())
        throw ServiceError(QStringLiteral("The file is not valid UTF-8 text."));
    return text;
}

QString readDictionaryFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ServiceError(file.errorString());
    const QString tooLarge = QStringLiteral("The file is larger than %1 MB, the most a dictionary "
                                            "file can hold.")
                                 .arg(maxDictionaryFileBytes / (1024 * 1024));
    if (file.size() > maxDictionaryFileBytes)
        throw ServiceError(tooLarge);
    // A pipe or a device reports no size: read one byte past the limit to tell.
    const QByteArray bytes = file.read(maxDictionaryFileBytes + 1);
    // A failed read can return empty or short data, which would otherwise pass for a small file.
    if (file.error() != QFileDevice::NoError)
        throw ServiceError(file.errorString());
    if (bytes.size() > maxDictionaryFileBytes)
        throw ServiceError(tooLarge);
    return decodeDictionaryFile(bytes);
}

} // namespace ParloCore
