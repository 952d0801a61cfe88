#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace ParloCore {

// Optional strings of the records as properties: absent is an undefined variant.
inline QVariant optionalTextToVariant(const std::optional<QString>& value) {
    return value ? QVariant(*value) : QVariant();
}

inline std::optional<QString> optionalTextFromVariant(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace ParloCore
