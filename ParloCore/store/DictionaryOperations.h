#pragma once

#include <QString>

namespace ParloCore {

class DictionaryEntry;
class ModelContext;

// None of these saves: the context's automatic saving writes the changes.

// The entry that now holds `term`: an existing one with the same normalised form, or a new
// one. Throws DictionaryError (empty, tooLong) or the store's ServiceError.
DictionaryEntry* insertDictionaryEntry(const QString& term, ModelContext& context);

// The entry whose normalised form is that of `term`, or null. Throws DictionaryError (empty,
// tooLong) when `term` could not be stored.
DictionaryEntry* existingDictionaryEntry(const QString& term, ModelContext& context);

// Renames `entry`. Throws DictionaryError (empty, tooLong, duplicate) or the store's
// ServiceError; the entry is unchanged then.
void updateDictionaryEntry(DictionaryEntry& entry, const QString& term, ModelContext& context);

// Every term, one per line, each followed by a line feed, in the localized standard order of
// the normalised forms.
QString exportDictionary(ModelContext& context);

struct DictionaryImportCounts {
    int added = 0;
    int skipped = 0;
    bool operator==(const DictionaryImportCounts&) const = default;
};

// Adds every line of a dictionary file. Every other line counts as skipped: blank (empty ones
// too, but not the end after a final line break), too long, or already present. Only a failure
// to count the entries throws, and the lines before it keep their effect.
DictionaryImportCounts importDictionary(const QString& text, ModelContext& context);

// The largest dictionary file that is read: a dictionary of many thousand terms fits easily.
inline constexpr qint64 maxDictionaryFileBytes = 1024 * 1024;

// Reads and decodes the dictionary file at `path`. Throws ServiceError with a description for
// the user when it can't be read, is larger than `maxDictionaryFileBytes` or is not UTF-8.
// Touches no store: safe on any thread.
QString readDictionaryFile(const QString& path);

// The text of a dictionary file read as UTF-8. Throws ServiceError if any byte sequence is
// not valid UTF-8: such a file is refused as a whole.
QString decodeDictionaryFile(const QByteArray& bytes);

} // namespace ParloCore
