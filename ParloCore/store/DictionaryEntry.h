#pragma once

#include "Record.h"

#include <QDateTime>

namespace ParloCore {

// One term of the personal dictionary. `normalizedTerm` is what duplicates and sorting use.
class DictionaryEntry : public Record {
    Q_OBJECT
    Q_PROPERTY(QString term READ term WRITE setTerm NOTIFY termChanged)
    Q_PROPERTY(QString normalizedTerm READ normalizedTerm WRITE setNormalizedTerm NOTIFY
                   normalizedTermChanged)
    Q_PROPERTY(QDateTime createdAt READ createdAt WRITE setCreatedAt NOTIFY createdAtChanged)
    Q_PROPERTY(QDateTime updatedAt READ updatedAt WRITE setUpdatedAt NOTIFY updatedAtChanged)

public:
    // Longest term, in user-perceived characters (extended grapheme clusters).
    static constexpr int maxLength = 100;
    // Longest term in code points, so that combining marks piled on one letter are bounded too.
    static constexpr int maxCodePoints = 4 * maxLength;
    static const RecordTable& recordTable();

    // Trims white space and newlines, lower-cases with the Unicode default case mapping (the
    // same for every locale) and composes (NFC), so canonically equivalent spellings are one.
    static QString normalize(const QString& term);
    // Length in user-perceived characters, the measure of `maxLength`.
    static int lengthOf(const QString& term);
    // The term as stored: trimmed. Throws DictionaryError (empty, controlCharacter, tooLong).
    static QString validated(const QString& term);

    explicit DictionaryEntry(const QString& term);

    const RecordTable& table() const override { return recordTable(); }

    QString term() const { return term_; }
    void setTerm(const QString& value);
    QString normalizedTerm() const { return normalizedTerm_; }
    void setNormalizedTerm(const QString& value);
    QDateTime createdAt() const { return createdAt_; }
    void setCreatedAt(const QDateTime& value);
    QDateTime updatedAt() const { return updatedAt_; }
    void setUpdatedAt(const QDateTime& value);

signals:
    void termChanged();
    void normalizedTermChanged();
    void createdAtChanged();
    void updatedAtChanged();

protected:
    void writeValues(SqliteStatement& statement, int first) const override;
    void readValues(const SqliteStatement& statement, int first) override;

private:
    DictionaryEntry();

    QString term_;
    QString normalizedTerm_;
    QDateTime createdAt_;
    QDateTime updatedAt_;
};

} // namespace ParloCore
