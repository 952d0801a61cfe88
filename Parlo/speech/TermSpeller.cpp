#include "TermSpeller.h"

#include <algorithm>

namespace Parlo {

TermSpeller::TermSpeller(const QStringList& terms) {
    QStringList ordered;
    for (const auto& term : terms)
        if (!term.trimmed().isEmpty() && !ordered.contains(term.trimmed()))
            ordered << term.trimmed();
    // Longer terms first, so "Visual Studio Code" is spelled before "Code".
    std::stable_sort(ordered.begin(), ordered.end(), [](const QString& a, const QString& b) {
        return a.count(u' ') > b.count(u' ');
    });
    for (const auto& term : ordered) {
        QStringList words = term.split(u' ', Qt::SkipEmptyParts);
        for (auto& word : words)
            word = QRegularExpression::escape(word);
        const QString pattern = QStringLiteral("(?<![\\w'])") + words.join(QStringLiteral("\\s+")) +
                                QStringLiteral("(?![\\w'])");
        patterns_.emplace_back(
            QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption |
                                            QRegularExpression::UseUnicodePropertiesOption),
            term);
    }
}

QString TermSpeller::spell(QString text) const {
    for (const auto& [pattern, term] : patterns_) {
        QString replacement = term;
        replacement.replace(u'\\', QStringLiteral("\\\\"));
        text.replace(pattern, replacement);
    }
    return text;
}

} // namespace Parlo
