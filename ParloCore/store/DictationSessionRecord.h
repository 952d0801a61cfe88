#pragma once

#include "ParloCore/dictation/SessionOutcome.h"
#include "Record.h"
#include "TranscriptDraftRecord.h"

#include <QDateTime>
#include <QPointer>
#include <QVariant>
#include <optional>

// GNU dialects (and moc's predefined macros) define `linux` as 1; it names a case below.
#ifdef linux
#undef linux
#endif

namespace ParloCore {

// One delivered dictation in the history. Its texts are in `draft`, deleted with it.
class DictationSessionRecord : public Record {
    Q_OBJECT
    Q_PROPERTY(QDateTime createdAt READ createdAt WRITE setCreatedAt NOTIFY createdAtChanged)
    Q_PROPERTY(QDateTime expiresAt READ expiresAt WRITE setExpiresAt NOTIFY expiresAtChanged)
    Q_PROPERTY(QString outcomeRaw READ outcomeRaw WRITE setOutcomeRaw NOTIFY outcomeRawChanged)
    Q_PROPERTY(QString platformRaw READ platformRaw WRITE setPlatformRaw NOTIFY platformRawChanged)
    // Absent reads as an undefined variant.
    Q_PROPERTY(QVariant rewritePresetKeyUsed READ rewritePresetKeyUsedVariant WRITE
                   setRewritePresetKeyUsedVariant NOTIFY rewritePresetKeyUsedChanged)
    Q_PROPERTY(bool wasUndone READ wasUndone WRITE setWasUndone NOTIFY wasUndoneChanged)
    Q_PROPERTY(
        ParloCore::TranscriptDraftRecord* draft READ draft WRITE setDraft NOTIFY draftChanged)
    // The raw values of the derived `outcome` and `platform`, after their fallbacks.
    Q_PROPERTY(QString outcome READ outcomeName NOTIFY outcomeRawChanged)
    Q_PROPERTY(QString platform READ platformName NOTIFY platformRawChanged)

public:
    using Outcome = SessionOutcome;
    enum class Platform { macOS, iOS, iPadOS, linux };
    Q_ENUM(Platform)

    static QString rawValue(Platform platform);
    static std::optional<Platform> platformFromRaw(const QString& raw);
    // `createdAt` plus `retentionDays` calendar days in the user's time zone; `createdAt`
    // itself when the calendar cannot say.
    static QDateTime expiryDate(const QDateTime& createdAt, int retentionDays);
    static const RecordTable& recordTable();

    DictationSessionRecord(Outcome outcome, Platform platform,
                           const std::optional<QString>& rewritePresetKeyUsed, int retentionDays,
                           const QDateTime& now = QDateTime::currentDateTimeUtc());

    const RecordTable& table() const override { return recordTable(); }

    QDateTime createdAt() const { return createdAt_; }
    void setCreatedAt(const QDateTime& value);
    QDateTime expiresAt() const { return expiresAt_; }
    void setExpiresAt(const QDateTime& value);
    QString outcomeRaw() const { return outcomeRaw_; }
    void setOutcomeRaw(const QString& value);
    QString platformRaw() const { return platformRaw_; }
    void setPlatformRaw(const QString& value);
    std::optional<QString> rewritePresetKeyUsed() const { return rewritePresetKeyUsed_; }
    void setRewritePresetKeyUsed(const std::optional<QString>& value);
    bool wasUndone() const { return wasUndone_; }
    void setWasUndone(bool value);

    // Setting either side of the session–draft relationship sets the other one too. A draft
    // set on a session in a context enters that context.
    TranscriptDraftRecord* draft() const;
    void setDraft(TranscriptDraftRecord* draft);

    // A raw value that names no case reads as `copied`.
    Outcome outcome() const;
    void setOutcome(Outcome value);
    // A raw value that names no case reads as `linux`.
    Platform platform() const;
    void setPlatform(Platform value);

    QVariant rewritePresetKeyUsedVariant() const;
    void setRewritePresetKeyUsedVariant(const QVariant& value);
    QString outcomeName() const;
    QString platformName() const;

signals:
    void createdAtChanged();
    void expiresAtChanged();
    void outcomeRawChanged();
    void platformRawChanged();
    void rewritePresetKeyUsedChanged();
    void wasUndoneChanged();
    void draftChanged();

protected:
    void writeValues(SqliteStatement& statement, int first) const override;
    void readValues(const SqliteStatement& statement, int first) override;
    void didInsert(ModelContext& context) override;

private:
    friend class TranscriptDraftRecord;

    DictationSessionRecord();
    void linkDraft(TranscriptDraftRecord* draft);

    QDateTime createdAt_;
    QDateTime expiresAt_;
    QString outcomeRaw_ = QStringLiteral("copied");
    QString platformRaw_ = QStringLiteral("Linux");
    std::optional<QString> rewritePresetKeyUsed_;
    bool wasUndone_ = false;
    // Looked up in the context on first use for a session read from the store.
    mutable QPointer<TranscriptDraftRecord> draft_;
    mutable bool draftKnown_ = true;
};

} // namespace ParloCore
