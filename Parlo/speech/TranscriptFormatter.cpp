#include "TranscriptFormatter.h"

#include <QStringList>
#include <array>

namespace Parlo {

namespace {

struct SpokenMark {
    const char* spoken;
    const char* mark;
    bool endsSentence;
    bool breaksLine;
};

// Longer phrases first, so that "new paragraph" wins over anything shorter.
constexpr std::array<SpokenMark, 9> spokenMarks{{
    {"new paragraph", "\n\n", true, true},
    {"new line", "\n", true, true},
    {"question mark", "?", true, false},
    {"exclamation mark", "!", true, false},
    {"exclamation point", "!", true, false},
    {"full stop", ".", true, false},
    {"period", ".", true, false},
    {"comma", ",", false, false},
    {"colon", ":", false, false},
}};

// The number of words of `mark` found at `at`, or 0.
qsizetype matchAt(const QStringList& words, qsizetype at, const SpokenMark& mark) {
    const QStringList spoken = QString::fromLatin1(mark.spoken).split(u' ');
    if (at + spoken.size() > words.size())
        return 0;
    for (qsizetype i = 0; i < spoken.size(); ++i)
        if (words[at + i].compare(spoken[i], Qt::CaseInsensitive) != 0)
            return 0;
    return spoken.size();
}

QString withCapital(QString word) {
    if (!word.isEmpty())
        word[0] = word[0].toUpper();
    return word;
}

bool isFirstPersonI(const QString& word) {
    return word == u"i" || word.startsWith(u"i'");
}

} // namespace

QString TranscriptFormatter::format(const QString& words) {
    const QStringList tokens = words.simplified().split(u' ', Qt::SkipEmptyParts);
    QString text;
    bool capitalise = true;
    bool space = false;
    for (qsizetype at = 0; at < tokens.size();) {
        const SpokenMark* found = nullptr;
        qsizetype length = 0;
        for (const auto& mark : spokenMarks)
            if ((length = matchAt(tokens, at, mark)) > 0) {
                found = &mark;
                break;
            }
        if (found) {
            at += length;
            if (found->breaksLine) {
                text += QString::fromLatin1(found->mark);
                space = false;
            } else if (!text.isEmpty() && !text.endsWith(u'\n')) {
                text += QString::fromLatin1(found->mark);
                space = true;
            }
            capitalise = capitalise || found->endsSentence;
            continue;
        }
        QString word = tokens[at++];
        if (capitalise || isFirstPersonI(word))
            word = withCapital(word);
        capitalise = false;
        if (space)
            text += u' ';
        text += word;
        space = true;
    }
    return text;
}

} // namespace Parlo
