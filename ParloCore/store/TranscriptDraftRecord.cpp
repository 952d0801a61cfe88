/*
 * Maps a draft to its row in the "local" schema and keeps its link to a session. The link is held
 * either as a row id, as read from the store, or as a pointer once it is resolved or set. Changes
 * to the link go through the session, which can call back into linkSession(). Saving and loading
 * work on the same four columns in a fixed order.
 */
#include "TranscriptDraftRecord.h"

#include "DictationSessionRecord.h"
#include "ModelContext.h"
#include "OptionalText.h"
#include "SqliteStatement.h"

namespace ParloCore {

const RecordTable& TranscriptDraftRecord::recordTable() {
    // The column order is a contract with writeValues() and readValues(), which address the
    // columns as first to first + 3. A column added here needs its offset in both.
    static const RecordTable table{
        RecordType::transcriptDraft,
        QStringLiteral("TranscriptDraftRecord"),
        QStringLiteral("local"),
        {
            {QStringLiteral("id"), ColumnKind::uuid, {}},
            {QStringLiteral("literalTranscript"), ColumnKind::text, QStringLiteral("''")},
            {QStringLiteral("rewrittenText"), ColumnKind::optionalText, QStringLiteral("NULL")},
            {QStringLiteral("session"), ColumnKind::sessionReference, QStringLiteral("NULL")},
        },
        {QStringLiteral("session")},
        []() -> Record* { return new TranscriptDraftRecord; },
        &staticMetaObject,
    };
    return table;
}

// Used by the table's factory; the id stays null until readValues() fills it.
TranscriptDraftRecord::TranscriptDraftRecord()
    : Record(QUuid()) {}

TranscriptDraftRecord::TranscriptDraftRecord(const QString& literalTranscript,
                                             const std::optional<QString>& rewrittenText)
    : Record(QUuid::createUuid())
    , literalTranscript_(literalTranscript)
    , rewrittenText_(rewrittenText) {}

void TranscriptDraftRecord::setLiteralTranscript(const QString& value) {
    assign(this, literalTranscript_, value, &TranscriptDraftRecord::literalTranscriptChanged);
}

void TranscriptDraftRecord::setRewrittenText(const std::optional<QString>& value) {
    assign(this, rewrittenText_, value, &TranscriptDraftRecord::rewrittenTextChanged);
}

// With a stored row id of 7 and no pointer, the first call asks the context for row 7, keeps the
// pointer and sets the id to 0. Without a context the id is kept for a later call.
DictationSessionRecord* TranscriptDraftRecord::session() const {
    if (!session_ && sessionRowId_ != 0 && context()) {
        session_ = static_cast<DictationSessionRecord*>(
            context()->recordWithRowId(DictationSessionRecord::recordTable(), sessionRowId_));
        sessionRowId_ = 0;
    }
    return session_;
}

// Leaves session_ to the session's setDraft(). Clearing asks session() rather than session_, so
// that a link still held as a row id is found too; with no session, null does nothing.
void TranscriptDraftRecord::setSession(DictationSessionRecord* newSession) {
    if (newSession)
        newSession->setDraft(this);
    else if (DictationSessionRecord* current = session())
        current->setDraft(nullptr);
}

// Sets this end of the link only. The row id is dropped so that an old one can't be resolved or
// saved in place of the new session.
void TranscriptDraftRecord::linkSession(DictationSessionRecord* newSession) {
    session_ = newSession;
    sessionRowId_ = 0;
    emit sessionChanged();
    touch();
}

QVariant TranscriptDraftRecord::rewrittenTextVariant() const {
    return optionalTextToVariant(rewrittenText_);
}

void TranscriptDraftRecord::setRewrittenTextVariant(const QVariant& value) {
    setRewrittenText(optionalTextFromVariant(value));
}

void TranscriptDraftRecord::writeValues(SqliteStatement& statement, int first) const {
    statement.bind(first, id_);
    statement.bind(first + 1, literalTranscript_);
    statement.bind(first + 2, rewrittenText_);
    // A link that was never resolved is written back from its row id, so saving doesn't load the
    // session. Row id 0 means no session and is stored as null.
    const qint64 sessionRow = session_ ? ModelContext::rowIdOf(session_) : sessionRowId_;
    if (sessionRow != 0)
        statement.bind(first + 3, sessionRow);
    else
        statement.bindNull(first + 3);
}

void TranscriptDraftRecord::readValues(const SqliteStatement& statement, int first) {
    id_ = statement.uuid(first);
    literalTranscript_ = statement.text(first + 1);
    rewrittenText_ = statement.optionalText(first + 2);
    // Only the id is kept, so loading a draft doesn't load its session.
    sessionRowId_ = statement.isNull(first + 3) ? 0 : statement.integer(first + 3);
}

void TranscriptDraftRecord::didInsert(ModelContext& context) {
    // Brings a session without a context into the draft's one; a session that already has a
    // context is left alone.
    if (session_ && !session_->context())
        context.insert(session_);
}

void TranscriptDraftRecord::willDelete() {
    // Only a session already in memory is told to drop the draft; an unresolved row id isn't
    // looked up for this.
    if (session_)
        session_->linkDraft(nullptr);
}

} // namespace ParloCore
