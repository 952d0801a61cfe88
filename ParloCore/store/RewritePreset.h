#pragma once

#include "Record.h"

#include <QDateTime>
#include <memory>
#include <vector>

namespace ParloCore {

// A rewrite style: its key, name and the instruction handed to the language model.
class RewritePreset : public Record {
    Q_OBJECT
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY displayNameChanged)
    Q_PROPERTY(QString instructionText READ instructionText WRITE setInstructionText NOTIFY
                   instructionTextChanged)
    Q_PROPERTY(qint64 sortOrder READ sortOrder WRITE setSortOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(QDateTime createdAt READ createdAt WRITE setCreatedAt NOTIFY createdAtChanged)
    Q_PROPERTY(QDateTime updatedAt READ updatedAt WRITE setUpdatedAt NOTIFY updatedAtChanged)

public:
    static const RecordTable& recordTable();
    // The built-in styles Concise, Polished and Literal, new and not inserted anywhere.
    static std::vector<std::unique_ptr<RewritePreset>> seedDefaults();

    // Bounds on a style that arrives from another computer; the built-in ones are well inside.
    static constexpr qsizetype maxKeyLength = 64;
    static constexpr qsizetype maxDisplayNameLength = 100;
    static constexpr qsizetype maxInstructionLength = 4000;
    static constexpr qint64 maxSortOrder = 1'000'000;

    RewritePreset(const QString& key, const QString& displayName, const QString& instructionText,
                  qint64 sortOrder);

    const RecordTable& table() const override { return recordTable(); }

    // Whether every value is within the bounds above, and key and name hold no control
    // characters.
    bool hasAcceptableValues() const;

    QString key() const { return key_; }
    void setKey(const QString& value);
    QString displayName() const { return displayName_; }
    void setDisplayName(const QString& value);
    QString instructionText() const { return instructionText_; }
    void setInstructionText(const QString& value);
    qint64 sortOrder() const { return sortOrder_; }
    void setSortOrder(qint64 value);
    QDateTime createdAt() const { return createdAt_; }
    void setCreatedAt(const QDateTime& value);
    QDateTime updatedAt() const { return updatedAt_; }
    void setUpdatedAt(const QDateTime& value);

signals:
    void keyChanged();
    void displayNameChanged();
    void instructionTextChanged();
    void sortOrderChanged();
    void createdAtChanged();
    void updatedAtChanged();

protected:
    void writeValues(SqliteStatement& statement, int first) const override;
    void readValues(const SqliteStatement& statement, int first) override;

private:
    RewritePreset();

    QString key_;
    QString displayName_;
    QString instructionText_;
    qint64 sortOrder_ = 0;
    QDateTime createdAt_;
    QDateTime updatedAt_;
};

} // namespace ParloCore
