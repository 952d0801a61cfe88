#pragma once

#include <QObject>
#include <QString>

namespace ParloCore {

// A run of one or more words, joined by single spaces, that the literal and the shown text
// have in common (`same`), or that only the shown (`added`) or only the literal (`removed`) has.
class DiffSegment {
    Q_GADGET
    Q_PROPERTY(Kind kind MEMBER kind)
    Q_PROPERTY(QString text MEMBER text)

public:
    enum class Kind { same, added, removed };
    Q_ENUM(Kind)

    Kind kind = Kind::same;
    QString text;

    bool operator==(const DiffSegment&) const = default;
};

} // namespace ParloCore
