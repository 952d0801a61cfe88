#pragma once

#include <QRegularExpression>
#include <QStringList>
#include <vector>

namespace Parlo {

// Spells the user's dictionary terms exactly as written: every whole-word, case-insensitive
// occurrence of a term's words in the text (also across single spaces for multi-word terms)
// is replaced with the term itself.
class TermSpeller {
public:
    explicit TermSpeller(const QStringList& terms);

    QString spell(QString text) const;

private:
    std::vector<std::pair<QRegularExpression, QString>> patterns_;
};

} // namespace Parlo
