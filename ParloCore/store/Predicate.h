#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <variant>

namespace ParloCore {

// A condition on one field of a record type. The value is always bound as a parameter.
struct Predicate {
    enum class Comparison { equal, earlierThan };
    using Value = std::variant<QString, QUuid, QDateTime>;

    QString field;
    Comparison comparison = Comparison::equal;
    Value value;

    static Predicate equals(const QString& field, const QString& value) {
        return {field, Comparison::equal, value};
    }
    static Predicate equals(const QString& field, const QUuid& value) {
        return {field, Comparison::equal, value};
    }
    // Strictly earlier than `instant`.
    static Predicate earlierThan(const QString& field, const QDateTime& instant) {
        return {field, Comparison::earlierThan, instant};
    }
};

} // namespace ParloCore
