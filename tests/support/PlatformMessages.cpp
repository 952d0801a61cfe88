/*
 * Splits captured output into lines and keeps, in order, those that no entry of a fixed table
 * matches. The table's patterns are compiled on the first call and reused by later ones. To let
 * one more message pass, add an entry to the table; the matching code needs no change.
 */
#include "PlatformMessages.h"

#include <QRegularExpression>
#include <array>

namespace ParloTesting {
namespace {

struct AllowedMessage {
    const char* pattern; // matched against the whole line
    const char* reason;  // why Parlo cannot prevent it
};

constexpr std::array allowedMessages{
    AllowedMessage{"QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '.*'",
                   "The view tests run outside a login session; Qt notes the missing runtime "
                   "folder once, before any Parlo code runs."},
    AllowedMessage{"QStandardPaths: wrong permissions on runtime directory .*",
                   "Qt checks the folder the environment names; the bench makes it, not Parlo."},
};

} // namespace

QStringList unexpectedMessages(const QString& output) {
    static const auto patterns = [] {
        std::vector<QRegularExpression> compiled;
        // Anchoring makes a pattern cover the whole trimmed line, so text before or after an
        // allowed message makes the line unexpected, unless the pattern itself leaves room for it
        // with `.*`.
        for (const AllowedMessage& allowed : allowedMessages)
            compiled.emplace_back(
                QRegularExpression::anchoredPattern(QString::fromUtf8(allowed.pattern)));
        return compiled;
    }();
    QStringList unexpected;
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        const bool allowed = std::any_of(patterns.begin(), patterns.end(), [&](const auto& p) {
            return p.match(trimmed).hasMatch();
        });
        if (!allowed)
            unexpected.append(trimmed);
    }
    return unexpected;
}

} // namespace ParloTesting
