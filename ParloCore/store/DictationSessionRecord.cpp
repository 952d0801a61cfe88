/*
 * Stores a dictation session as a row of seven columns and ties it to its draft. Enumerations are
 * kept as raw text and decoded on reading, so an unknown value survives in the row while callers
 * see a fallback. The link to the draft is held on both sides: `setDraft` changes both, and each
 * side's link function records only its own end. A session read from the store finds its draft on
 * the first call of `draft`, a new one starts with none.
 */
#include "DictationSessionRecord.h"

#include "CalendarDays.h"
#include "ModelContext.h"
#include "OptionalText.h"
#include "SqliteStatement.h"

#include <array>
#include <utility>

namespace ParloCore {

namespace {
// Serves both directions of the conversion. The text is what rows contain, so changing one makes
// existing rows fall back to `linux`.
constexpr std::array<std::pair<DictationSessionRecord::Platform, const char*>, 4> platformRawValues{
    {
        {DictationSessionRecord::Platform::macOS, "macOS"},
        {DictationSessionRecord::Platform::iOS, "iOS"},
        {DictationSessionRecord::Platform::iPadOS, "iPadOS"},
        {DictationSessionRecord::Platform::linux, "Linux"},
    }};
} // namespace

QString DictationSessionRecord::rawValue(Platform platform) {
    for (const auto& [value, raw] : platformRawValues) {
        if (value == platform)
            return QString::fromLatin1(raw);
    }
    return {};
}

std::optional<DictationSessionRecord::Platform>
DictationSessionRecord::platformFromRaw(const QString& raw) {
    for (const auto& [value, text] : platformRawValues) {
        if (raw == QLatin1String(text))
            return value;
    }
    return std::nullopt;
}

// With 7 days, 1 March 09:00 local time gives 8 March 09:00 local time. The fallback makes the
// session expire at the moment it was created.
QDateTime DictationSessionRecord::expiryDate(const QDateTime& createdAt, int retentionDays) {
    return addCalendarDays(createdAt, retentionDays).value_or(createdAt);
}

// The column order is a contract with `writeValues` and `readValues`, which address the columns by
// offset from 0 for `id` to 6 for `wasUndone`. A new column has to be added in all three at the
// same place.
const RecordTable& DictationSessionRecord::recordTable() {
    static const RecordTable table{
        RecordType::dictationSession,
        QStringLiteral("DictationSessionRecord"),
        QStringLiteral("local"),
        {
            {QStringLiteral("id"), ColumnKind::uuid, {}},
            {QStringLiteral("createdAt"), ColumnKind::date, {}},
            {QStringLiteral("expiresAt"), ColumnKind::date, {}},
            {QStringLiteral("outcomeRaw"), ColumnKind::text, QStringLiteral("'copied'")},
            {QStringLiteral("platformRaw"), ColumnKind::text, QStringLiteral("'Linux'")},
            {QStringLiteral("rewritePresetKeyUsed"), ColumnKind::optionalText,
             QStringLiteral("NULL")},
            {QStringLiteral("wasUndone"), ColumnKind::boolean, QStringLiteral("0")},
        },
        {QStringLiteral("expiresAt")},
        []() -> Record* { return new DictationSessionRecord; },
        &staticMetaObject,
        []() { return &TranscriptDraftRecord::recordTable(); },
        QStringLiteral("session"),
    };
    return table;
}

// Used by the table's factory for a row about to be read: the id stays null until `readValues`
// fills it, and `draftKnown_` is false so that the first `draft` call searches the context.
DictationSessionRecord::DictationSessionRecord()
    : Record(QUuid())
    , draftKnown_(false) {}

// `draftKnown_` keeps its default of true here, because a session just created can have no stored
// draft to look for.
DictationSessionRecord::DictationSessionRecord(Outcome outcome, Platform platform,
                                               const std::optional<QString>& rewritePresetKeyUsed,
                                               int retentionDays, const QDateTime& now)
    : Record(QUuid::createUuid())
    , createdAt_(now)
    , expiresAt_(expiryDate(now, retentionDays))
    , outcomeRaw_(ParloCore::rawValue(outcome))
    , platformRaw_(rawValue(platform))
    , rewritePresetKeyUsed_(rewritePresetKeyUsed) {}

// `expiresAt_` was computed from the creation date once, in the constructor, and does not follow a
// change made here.
void DictationSessionRecord::setCreatedAt(const QDateTime& value) {
    assign(this, createdAt_, value, &DictationSessionRecord::createdAtChanged);
}

void DictationSessionRecord::setExpiresAt(const QDateTime& value) {
    assign(this, expiresAt_, value, &DictationSessionRecord::expiresAtChanged);
}

void DictationSessionRecord::setOutcomeRaw(const QString& value) {
    assign(this, outcomeRaw_, value, &DictationSessionRecord::outcomeRawChanged);
}

void DictationSessionRecord::setPlatformRaw(const QString& value) {
    assign(this, platformRaw_, value, &DictationSessionRecord::platformRawChanged);
}

void DictationSessionRecord::setRewritePresetKeyUsed(const std::optional<QString>& value) {
    assign(this, rewritePresetKeyUsed_, value,
           &DictationSessionRecord::rewritePresetKeyUsedChanged);
}

void DictationSessionRecord::setWasUndone(bool value) {
    assign(this, wasUndone_, value, &DictationSessionRecord::wasUndoneChanged);
}

TranscriptDraftRecord* DictationSessionRecord::draft() const {
    // Without a context the flag stays false, so the search is still made once the session has
    // one.
    if (!draftKnown_ && context()) {
        // Set before the search, so a nested call does not start another and a search that finds
        // nothing is not repeated.
        draftKnown_ = true;
        draft_ = static_cast<TranscriptDraftRecord*>(context()->referencingRecord(
            TranscriptDraftRecord::recordTable(), QStringLiteral("session"), this));
        // Fills in the draft's side directly: loading a link that already exists is not a change,
        // so no signal is sent and nothing is touched.
        if (draft_)
            draft_->session_ = const_cast<DictationSessionRecord*>(this);
    }
    return draft_;
}

void DictationSessionRecord::setDraft(TranscriptDraftRecord* newDraft) {
    // Goes through `draft` rather than `draft_`, so that a draft still only in the store is found
    // and unlinked too.
    TranscriptDraftRecord* current = draft();
    if (current == newDraft)
        return;
    if (current)
        current->linkSession(nullptr);
    if (newDraft) {
        // A draft belongs to one session at a time, so its former session has to let go before the
        // draft points here.
        if (DictationSessionRecord* previous = newDraft->session())
            previous->linkDraft(nullptr);
        newDraft->linkSession(this);
        // A draft that already has a QObject parent keeps it; otherwise this session takes
        // ownership and deletes it on destruction.
        if (!newDraft->parent())
            newDraft->setParent(this);
    }
    linkDraft(newDraft);
    // Comes last, so the draft enters the context with both ends of the link in place.
    if (newDraft && context() && !newDraft->context())
        context()->insert(newDraft);
}

// Records this end only and never calls the draft back, which keeps the two sides from calling
// each other without end. Setting `draftKnown_` also makes a null link final: `draft` will not
// search for the old one again.
void DictationSessionRecord::linkDraft(TranscriptDraftRecord* newDraft) {
    draft_ = newDraft;
    draftKnown_ = true;
    emit draftChanged();
    touch();
}

DictationSessionRecord::Outcome DictationSessionRecord::outcome() const {
    return sessionOutcomeFromRaw(outcomeRaw_).value_or(Outcome::copied);
}

void DictationSessionRecord::setOutcome(Outcome value) {
    setOutcomeRaw(ParloCore::rawValue(value));
}

DictationSessionRecord::Platform DictationSessionRecord::platform() const {
    return platformFromRaw(platformRaw_).value_or(Platform::linux);
}

void DictationSessionRecord::setPlatform(Platform value) {
    setPlatformRaw(rawValue(value));
}

QVariant DictationSessionRecord::rewritePresetKeyUsedVariant() const {
    return optionalTextToVariant(rewritePresetKeyUsed_);
}

void DictationSessionRecord::setRewritePresetKeyUsedVariant(const QVariant& value) {
    setRewritePresetKeyUsed(optionalTextFromVariant(value));
}

QString DictationSessionRecord::outcomeName() const {
    return ParloCore::rawValue(outcome());
}

// Goes through the enumeration to apply the fallback: a stored "Windows" gives "Linux" here, while
// `platformRaw` still returns "Windows".
QString DictationSessionRecord::platformName() const {
    return rawValue(platform());
}

// With `first` at 1, the id goes to parameter 1 and `wasUndone_` to parameter 7.
void DictationSessionRecord::writeValues(SqliteStatement& statement, int first) const {
    statement.bind(first, id_);
    statement.bind(first + 1, createdAt_);
    statement.bind(first + 2, expiresAt_);
    statement.bind(first + 3, outcomeRaw_);
    statement.bind(first + 4, platformRaw_);
    statement.bind(first + 5, rewritePresetKeyUsed_);
    statement.bindBool(first + 6, wasUndone_);
}

// Assigns the fields directly instead of using the setters, so loading a row emits no change
// signals.
void DictationSessionRecord::readValues(const SqliteStatement& statement, int first) {
    id_ = statement.uuid(first);
    createdAt_ = statement.date(first + 1);
    expiresAt_ = statement.date(first + 2);
    outcomeRaw_ = statement.text(first + 3);
    platformRaw_ = statement.text(first + 4);
    rewritePresetKeyUsed_ = statement.optionalText(first + 5);
    wasUndone_ = statement.boolean(first + 6);
}

// Covers a draft set while the session had no context, when `setDraft` could not insert it. Reads
// `draft_` directly, so inserting a session triggers no search.
void DictationSessionRecord::didInsert(ModelContext& context) {
    if (draft_ && !draft_->context())
        context.insert(draft_);
}

} // namespace ParloCore
