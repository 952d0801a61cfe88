/*
 * Declares the stored record for a dictation's texts, with Qt properties over its fields and a
 * link to the session that owns it. The public constructor makes a new draft, while the private
 * one makes an empty draft that is filled from a row. The session can be set from either end, but
 * the pointer itself changes through linkSession().
 */
#pragma once

#include "Record.h"

#include <QPointer>
#include <QVariant>
#include <optional>

namespace ParloCore {

// Enough for the pointers here; the generated meta-object code needs the full type, which
// Q_MOC_INCLUDE brings in.
class DictationSessionRecord;

// The texts of one delivered dictation; owned by its session, deleted with it.
class TranscriptDraftRecord : public Record {
    Q_OBJECT
    Q_MOC_INCLUDE("ParloCore/store/DictationSessionRecord.h")
    Q_PROPERTY(QString literalTranscript READ literalTranscript WRITE setLiteralTranscript NOTIFY
                   literalTranscriptChanged)
    // Absent reads as an undefined variant.
    Q_PROPERTY(QVariant rewrittenText READ rewrittenTextVariant WRITE setRewrittenTextVariant NOTIFY
                   rewrittenTextChanged)
    Q_PROPERTY(ParloCore::DictationSessionRecord* session READ session WRITE setSession NOTIFY
                   sessionChanged)

public:
    static const RecordTable& recordTable();

    TranscriptDraftRecord(const QString& literalTranscript,
                          const std::optional<QString>& rewrittenText);

    const RecordTable& table() const override { return recordTable(); }

    QString literalTranscript() const { return literalTranscript_; }
    void setLiteralTranscript(const QString& value);
    std::optional<QString> rewrittenText() const { return rewrittenText_; }
    void setRewrittenText(const std::optional<QString>& value);

    // May read the store on the first call, although it is const.
    DictationSessionRecord* session() const;
    void setSession(DictationSessionRecord* session);

    QVariant rewrittenTextVariant() const;
    void setRewrittenTextVariant(const QVariant& value);

signals:
    void literalTranscriptChanged();
    void rewrittenTextChanged();
    void sessionChanged();

protected:
    // Both overrides use the column order of recordTable(), starting at `first`.
    void writeValues(SqliteStatement& statement, int first) const override;
    void readValues(const SqliteStatement& statement, int first) override;
    void didInsert(ModelContext& context) override;
    void willDelete() override;

private:
    // Lets the session call linkSession() when its draft changes.
    friend class DictationSessionRecord;

    TranscriptDraftRecord();
    void linkSession(DictationSessionRecord* session);

    QString literalTranscript_;
    std::optional<QString> rewrittenText_;
    // Resolved through the context on first use for a draft read from the store.
    mutable QPointer<DictationSessionRecord> session_;
    // Row id of a session not resolved yet; 0 when there is none or session_ has taken over.
    mutable qint64 sessionRowId_ = 0;
};

} // namespace ParloCore
