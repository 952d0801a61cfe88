/*
 * Holds a dictionary term beside the normalized form used to compare it, and maps both to a table
 * row. `validated` checks and trims what the user typed, `normalize` derives the comparison key.
 * The setters do not call either one, so the caller keeps the two texts in step.
 */
#include "DictionaryEntry.h"

#include "DictionaryError.h"
#include "ParloCore/text/ControlCharacters.h"
#include "SqliteStatement.h"

#include <QTextBoundaryFinder>
#include <algorithm>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace ParloCore {

// The columns stand in the order in which `writeValues` and `readValues` count their offsets, 0 to
// 4; change all three together.
const RecordTable& DictionaryEntry::recordTable() {
    static const RecordTable table{
        RecordType::dictionaryEntry,
        QStringLiteral("DictionaryEntry"),
        QStringLiteral("synced"),
        {
            {QStringLiteral("id"), ColumnKind::uuid, {}},
            {QStringLiteral("term"), ColumnKind::text, QStringLiteral("''")},
            {QStringLiteral("normalizedTerm"), ColumnKind::text, QStringLiteral("''")},
            {QStringLiteral("createdAt"), ColumnKind::date, {}},
            {QStringLiteral("updatedAt"), ColumnKind::date, {}},
        },
        {QStringLiteral("normalizedTerm")},
        []() -> Record* { return new DictionaryEntry; },
        &staticMetaObject,
    };
    return table;
}

// A term typed as " CAFE" plus a combining acute accent becomes "café" with a single composed last
// letter, the same key as for a term typed with that letter.
QString DictionaryEntry::normalize(const QString& term) {
    // QString::trimmed() removes exactly the characters of QChar::isSpace(): category Z,
    // U+0009 to U+000D and U+0085.
    const QString trimmed = term.trimmed();
    // The `false` argument makes this a read-only alias of the buffer of `trimmed`, which needs no
    // terminator but must stay alive. ICU copies the text when `toLower` has to change it.
    icu::UnicodeString text(false, reinterpret_cast<const UChar*>(trimmed.utf16()),
                            int32_t(trimmed.size()));
    // The root locale keeps keys equal on every machine: under Turkish rules "I" would become a
    // dotless i.
    text.toLower(icu::Locale::getRoot());
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length())
        .normalized(QString::NormalizationForm_C);
}

// The finder starts at position 0, so each boundary it reaches closes one character: "e" plus a
// combining accent counts as 1, an empty term as 0.
int DictionaryEntry::lengthOf(const QString& term) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, term);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString DictionaryEntry::validated(const QString& term) {
    const QString trimmed = term.trimmed();
    if (trimmed.isEmpty())
        throw DictionaryError(DictionaryError::Case::empty);
    if (containsControlCharacter(trimmed))
        throw DictionaryError(DictionaryError::Case::controlCharacter);
    // Counting code points first keeps the segmentation of a huge term from running at all.
    const qsizetype codePoints =
        trimmed.size() - std::count_if(trimmed.begin(), trimmed.end(),
                                       [](QChar unit) { return unit.isLowSurrogate(); });
    // A surrogate pair is two units with one low surrogate, so an emoji of that kind counts as 1
    // code point. 101 plain letters pass the first test and fail the second; 401 code points fail
    // at once, without segmentation.
    if (codePoints > maxCodePoints || lengthOf(trimmed) > maxLength)
        throw DictionaryError(DictionaryError::Case::tooLong);
    return trimmed;
}

DictionaryEntry::DictionaryEntry()
    : Record(QUuid()) {}

// Takes the term as given, without trimming or checking it. `updatedAt_` copies `createdAt_`,
// which is declared before it and so already set; both dates of a new entry are equal.
DictionaryEntry::DictionaryEntry(const QString& term)
    : Record(QUuid::createUuid())
    , term_(term)
    , normalizedTerm_(normalize(term))
    , createdAt_(QDateTime::currentDateTimeUtc())
    , updatedAt_(createdAt_) {}

// Leaves `normalizedTerm_` unchanged, so a renamed entry needs `setNormalizedTerm` as well.
void DictionaryEntry::setTerm(const QString& value) {
    assign(this, term_, value, &DictionaryEntry::termChanged);
}

void DictionaryEntry::setNormalizedTerm(const QString& value) {
    assign(this, normalizedTerm_, value, &DictionaryEntry::normalizedTermChanged);
}

void DictionaryEntry::setCreatedAt(const QDateTime& value) {
    assign(this, createdAt_, value, &DictionaryEntry::createdAtChanged);
}

void DictionaryEntry::setUpdatedAt(const QDateTime& value) {
    assign(this, updatedAt_, value, &DictionaryEntry::updatedAtChanged);
}

void DictionaryEntry::writeValues(SqliteStatement& statement, int first) const {
    statement.bind(first, id_);
    statement.bind(first + 1, term_);
    statement.bind(first + 2, normalizedTerm_);
    statement.bind(first + 3, createdAt_);
    statement.bind(first + 4, updatedAt_);
}

// Takes the stored key as it is instead of computing it again from the term.
void DictionaryEntry::readValues(const SqliteStatement& statement, int first) {
    id_ = statement.uuid(first);
    term_ = statement.text(first + 1);
    normalizedTerm_ = statement.text(first + 2);
    createdAt_ = statement.date(first + 3);
    updatedAt_ = statement.date(first + 4);
}

} // namespace ParloCore
