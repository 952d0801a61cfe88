#pragma once

#include "Record.h"

#include <QDateTime>
#include <QVariant>
#include <optional>

namespace ParloCore {

// The one row of user preferences, found by `singletonID` (see fetchOrCreateSettings).
// (The base is named in full so that the QML type registration, which reads moc's metatypes,
// can find it.)
class Settings : public ParloCore::Record {
    Q_OBJECT
    Q_PROPERTY(QString shortcutKeyCombo READ shortcutKeyCombo WRITE setShortcutKeyCombo NOTIFY
                   shortcutKeyComboChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(bool historyEnabled READ historyEnabled WRITE setHistoryEnabled NOTIFY
                   historyEnabledChanged)
    Q_PROPERTY(bool reviewBeforeInserting READ reviewBeforeInserting WRITE setReviewBeforeInserting
                   NOTIFY reviewBeforeInsertingChanged)
    // Absent reads as an undefined variant.
    Q_PROPERTY(QVariant preferredRewritePresetKey READ preferredRewritePresetKeyVariant WRITE
                   setPreferredRewritePresetKeyVariant NOTIFY preferredRewritePresetKeyChanged)
    Q_PROPERTY(QDateTime updatedAt READ updatedAt WRITE setUpdatedAt NOTIFY updatedAtChanged)

public:
    static const QUuid singletonID;
    static const RecordTable& recordTable();

    Settings();

    const RecordTable& table() const override { return recordTable(); }

    // Whether the shortcut is a valid combination string and the preferred style is absent or
    // one of the built-in styles: the values the Setup window and the review card can give.
    bool hasAcceptableValues() const;

    QString shortcutKeyCombo() const { return shortcutKeyCombo_; }
    void setShortcutKeyCombo(const QString& value);
    QString language() const { return language_; }
    void setLanguage(const QString& value);
    bool historyEnabled() const { return historyEnabled_; }
    void setHistoryEnabled(bool value);
    bool reviewBeforeInserting() const { return reviewBeforeInserting_; }
    void setReviewBeforeInserting(bool value);
    std::optional<QString> preferredRewritePresetKey() const { return preferredRewritePresetKey_; }
    void setPreferredRewritePresetKey(const std::optional<QString>& value);
    QDateTime updatedAt() const { return updatedAt_; }
    void setUpdatedAt(const QDateTime& value);

    QVariant preferredRewritePresetKeyVariant() const;
    void setPreferredRewritePresetKeyVariant(const QVariant& value);

signals:
    void shortcutKeyComboChanged();
    void languageChanged();
    void historyEnabledChanged();
    void reviewBeforeInsertingChanged();
    void preferredRewritePresetKeyChanged();
    void updatedAtChanged();

protected:
    void writeValues(SqliteStatement& statement, int first) const override;
    void readValues(const SqliteStatement& statement, int first) override;

private:
    QString shortcutKeyCombo_ = QStringLiteral("Fn");
    QString language_ = QStringLiteral("en-US");
    bool historyEnabled_ = false;
    bool reviewBeforeInserting_ = false;
    std::optional<QString> preferredRewritePresetKey_;
    QDateTime updatedAt_;
};

} // namespace ParloCore
