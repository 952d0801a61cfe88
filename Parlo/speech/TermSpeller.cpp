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

// Built by hand rather than with QString::replace, which reads backslashes in the replacement
// as references to groups: a term is put in exactly as stored.
QString TermSpeller::spell(QString text) const {
    for (const auto& [pattern, term] : patterns_) {
        QString spelled;
        qsizetype copiedUpTo = 0;
        QRegularExpressionMatchIterator matches = pattern.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            spelled += QStringView(text).sliced(copiedUpTo, match.capturedStart() - copiedUpTo);
            spelled += term;
            copiedUpTo = match.capturedEnd();
        }
        spelled += QStringView(text).sliced(copiedUpTo);
        text = std::move(spelled);
    }
    return text;
}

} // namespace Parlo
