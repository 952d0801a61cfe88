/*
 * Keeps the user's preferences in a record with a fixed id and maps it to the Settings table.
 * Changes go through Record::assign, so an equal value has no effect and a new one is signalled
 * and reported to the context. The optional preset key also has a QVariant form for the property
 * system, and both forms end in one setter. Defaults exist twice, as member initialisers and as
 * SQL defaults, and have to agree.
 */
#include "Settings.h"

#include "OptionalText.h"
#include "ParloCore/shortcut/ComboString.h"
#include "RewritePreset.h"
#include "SqliteStatement.h"

namespace ParloCore {

// The same id is spelled out as the SQL default of the id column; change both together.
const QUuid Settings::singletonID =
    QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-000000000001"));

bool Settings::hasAcceptableValues() const {
    if (!isValidComboString(shortcutKeyCombo_))
        return false;
    // Absent means no preference. A present but empty key goes on to the loop and is refused,
    // since no built-in style has an empty key.
    if (!preferredRewritePresetKey_)
        return true;
    // Compares case-sensitively with the built-in styles only: polished passes, Polished does not,
    // nor does a key found only in a stored preset.
    for (const auto& preset : RewritePreset::seedDefaults()) {
        if (preset->key() == *preferredRewritePresetKey_)
            return true;
    }
    return false;
}

const RecordTable& Settings::recordTable() {
    static const RecordTable table{
        RecordType::settings,
        QStringLiteral("Settings"),
        QStringLiteral("synced"),
        {
            {QStringLiteral("id"), ColumnKind::uuid,
             QStringLiteral("'00000000-0000-0000-0000-000000000001'")},
            {QStringLiteral("shortcutKeyCombo"), ColumnKind::text, QStringLiteral("'Fn'")},
            {QStringLiteral("language"), ColumnKind::text, QStringLiteral("'en-US'")},
            {QStringLiteral("historyEnabled"), ColumnKind::boolean, QStringLiteral("0")},
            {QStringLiteral("reviewBeforeInserting"), ColumnKind::boolean, QStringLiteral("0")},
            {QStringLiteral("preferredRewritePresetKey"), ColumnKind::optionalText,
             QStringLiteral("NULL")},
            {QStringLiteral("updatedAt"), ColumnKind::date, {}},
        },
        {QStringLiteral("id")},
        []() -> Record* { return new Settings; },
        &staticMetaObject,
    };
    return table;
}

// Each new object starts with the same id, which is why fetchOrCreateSettings() looks for a row
// before creating one.
Settings::Settings()
    : Record(singletonID)
    , updatedAt_(QDateTime::currentDateTimeUtc()) {}

void Settings::setShortcutKeyCombo(const QString& value) {
    assign(this, shortcutKeyCombo_, value, &Settings::shortcutKeyComboChanged);
}

void Settings::setLanguage(const QString& value) {
    assign(this, language_, value, &Settings::languageChanged);
}

void Settings::setHistoryEnabled(bool value) {
    assign(this, historyEnabled_, value, &Settings::historyEnabledChanged);
}

void Settings::setReviewBeforeInserting(bool value) {
    assign(this, reviewBeforeInserting_, value, &Settings::reviewBeforeInsertingChanged);
}

void Settings::setPreferredRewritePresetKey(const std::optional<QString>& value) {
    assign(this, preferredRewritePresetKey_, value, &Settings::preferredRewritePresetKeyChanged);
}

void Settings::setUpdatedAt(const QDateTime& value) {
    assign(this, updatedAt_, value, &Settings::updatedAtChanged);
}

QVariant Settings::preferredRewritePresetKeyVariant() const {
    return optionalTextToVariant(preferredRewritePresetKey_);
}

// An invalid or null variant clears the preference; another value is converted to text first.
void Settings::setPreferredRewritePresetKeyVariant(const QVariant& value) {
    setPreferredRewritePresetKey(optionalTextFromVariant(value));
}

// Follows the order of recordTable(): with first at 2, id goes to ?2 and updatedAt to ?8.
void Settings::writeValues(SqliteStatement& statement, int first) const {
    statement.bind(first, id_);
    statement.bind(first + 1, shortcutKeyCombo_);
    statement.bind(first + 2, language_);
    statement.bindBool(first + 3, historyEnabled_);
    statement.bindBool(first + 4, reviewBeforeInserting_);
    statement.bind(first + 5, preferredRewritePresetKey_);
    statement.bind(first + 6, updatedAt_);
}

// Emits no signals and checks no values; hasAcceptableValues() is a separate step.
void Settings::readValues(const SqliteStatement& statement, int first) {
    id_ = statement.uuid(first);
    shortcutKeyCombo_ = statement.text(first + 1);
    language_ = statement.text(first + 2);
    historyEnabled_ = statement.boolean(first + 3);
    reviewBeforeInserting_ = statement.boolean(first + 4);
    preferredRewritePresetKey_ = statement.optionalText(first + 5);
    updatedAt_ = statement.date(first + 6);
}

} // namespace ParloCore
