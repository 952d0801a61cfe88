/*
 * Describes the RewritePreset table, supplies the built-in styles and moves a preset's fields to
 * and from SQL statements. Setters go through Record::assign, which stores the value, emits the
 * signal and then reports to the context; loading bypasses that path. The column list,
 * writeValues() and readValues() must keep the same order. Changing another field leaves updatedAt
 * as it was.
 */
#include "RewritePreset.h"

#include "ParloCore/text/ControlCharacters.h"
#include "SqliteStatement.h"

namespace ParloCore {

const RecordTable& RewritePreset::recordTable() {
    // Built once, on the first call. The factory lambda sits inside a member function, which gives
    // it access to the private constructor.
    static const RecordTable table{
        RecordType::rewritePreset,
        QStringLiteral("RewritePreset"),
        QStringLiteral("synced"),
        {
            {QStringLiteral("id"), ColumnKind::uuid, {}},
            {QStringLiteral("key"), ColumnKind::text, QStringLiteral("''")},
            {QStringLiteral("displayName"), ColumnKind::text, QStringLiteral("''")},
            {QStringLiteral("instructionText"), ColumnKind::text, QStringLiteral("''")},
            {QStringLiteral("sortOrder"), ColumnKind::integer, QStringLiteral("0")},
            {QStringLiteral("createdAt"), ColumnKind::date, {}},
            {QStringLiteral("updatedAt"), ColumnKind::date, {}},
        },
        {QStringLiteral("key")},
        []() -> Record* { return new RewritePreset; },
        &staticMetaObject,
    };
    return table;
}

// Each call makes new objects with new random ids, so a built-in style is recognised by its key,
// not its id.
std::vector<std::unique_ptr<RewritePreset>> RewritePreset::seedDefaults() {
    std::vector<std::unique_ptr<RewritePreset>> presets;
    presets.push_back(std::make_unique<RewritePreset>(
        QStringLiteral("concise"), QStringLiteral("Concise"),
        QStringLiteral("Rewrite the transcript to be brief and to the point, preserving meaning."),
        0));
    presets.push_back(std::make_unique<RewritePreset>(
        QStringLiteral("polished"), QStringLiteral("Polished"),
        QStringLiteral("Rewrite the transcript with correct punctuation, casing, and grammar, in a "
                       "natural written style."),
        1));
    // With its empty instruction, this style resolves in resolveStyleInstruction() to the same
    // result as an unknown key, unless a stored preset replaces it.
    presets.push_back(std::make_unique<RewritePreset>(QStringLiteral("literal"),
                                                      QStringLiteral("Literal"), QString(), 2));
    return presets;
}

// Leaves a null id, which Record::create() replaces, and invalid dates until they are read or set.
RewritePreset::RewritePreset()
    : Record(QUuid()) {}

// The clock is read once and updatedAt_ copies createdAt_, so createdAt_ must stay declared before
// it.
RewritePreset::RewritePreset(const QString& key, const QString& displayName,
                             const QString& instructionText, qint64 sortOrder)
    : Record(QUuid::createUuid())
    , key_(key)
    , displayName_(displayName)
    , instructionText_(instructionText)
    , sortOrder_(sortOrder)
    , createdAt_(QDateTime::currentDateTimeUtc())
    , updatedAt_(createdAt_) {}

// Limits are inclusive and lengths count UTF-16 units: a key of 64 passes, one of 65 fails. Empty
// strings pass, and instructionText may hold control characters such as line breaks.
bool RewritePreset::hasAcceptableValues() const {
    return key_.size() <= maxKeyLength && displayName_.size() <= maxDisplayNameLength &&
           instructionText_.size() <= maxInstructionLength && !containsControlCharacter(key_) &&
           !containsControlCharacter(displayName_) && sortOrder_ >= -maxSortOrder &&
           sortOrder_ <= maxSortOrder;
}

void RewritePreset::setKey(const QString& value) {
    assign(this, key_, value, &RewritePreset::keyChanged);
}

void RewritePreset::setDisplayName(const QString& value) {
    assign(this, displayName_, value, &RewritePreset::displayNameChanged);
}

void RewritePreset::setInstructionText(const QString& value) {
    assign(this, instructionText_, value, &RewritePreset::instructionTextChanged);
}

void RewritePreset::setSortOrder(qint64 value) {
    assign(this, sortOrder_, value, &RewritePreset::sortOrderChanged);
}

void RewritePreset::setCreatedAt(const QDateTime& value) {
    assign(this, createdAt_, value, &RewritePreset::createdAtChanged);
}

void RewritePreset::setUpdatedAt(const QDateTime& value) {
    assign(this, updatedAt_, value, &RewritePreset::updatedAtChanged);
}

// For the upsert, first is 2 because pk takes ?1, so id goes to ?2 and updatedAt to ?8.
void RewritePreset::writeValues(SqliteStatement& statement, int first) const {
    statement.bind(first, id_);
    statement.bind(first + 1, key_);
    statement.bind(first + 2, displayName_);
    statement.bind(first + 3, instructionText_);
    statement.bind(first + 4, sortOrder_);
    statement.bind(first + 5, createdAt_);
    statement.bind(first + 6, updatedAt_);
}

// Assigns the fields directly, so that loading a row is not reported to the context as a change.
void RewritePreset::readValues(const SqliteStatement& statement, int first) {
    id_ = statement.uuid(first);
    key_ = statement.text(first + 1);
    displayName_ = statement.text(first + 2);
    instructionText_ = statement.text(first + 3);
    sortOrder_ = statement.integer(first + 4);
    createdAt_ = statement.date(first + 5);
    updatedAt_ = statement.date(first + 6);
}

} // namespace ParloCore
