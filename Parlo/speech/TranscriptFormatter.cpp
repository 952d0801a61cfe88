/*
 * Writes out recognised words as text in three steps. wordsOf() flattens the segments into one
 * list that remembers where each segment ended, commandsOf() decides which spoken marks are meant
 * as marks, and format() walks the list once, appending words and marks. Two flags carry over from
 * one turn of that walk to the next: whether the next word gets a capital and whether a space goes
 * before it.
 */
#include "TranscriptFormatter.h"

#include <QStringList>
#include <array>
#include <vector>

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

struct Word {
    QString text;
    bool endsSegment = false;
};

std::vector<Word> wordsOf(const QString& segments) {
    std::vector<Word> words;
    for (const QString& segment : segments.split(u'\n')) {
        for (const QString& word : segment.simplified().split(u' ', Qt::SkipEmptyParts))
            words.push_back({word});
        // An empty segment has no word of its own: at the start there is nothing to mark, and
        // later the last word is already marked.
        if (!words.empty())
            words.back().endsSegment = true;
    }
    return words;
}

// The number of words of `mark` found at `at`, or 0.
qsizetype matchAt(const std::vector<Word>& words, qsizetype at, const SpokenMark& mark) {
    const QStringList spoken = QString::fromLatin1(mark.spoken).split(u' ');
    if (at + spoken.size() > qsizetype(words.size()))
        return 0;
    for (qsizetype i = 0; i < spoken.size(); ++i)
        if (words[at + i].text.compare(spoken[i], Qt::CaseInsensitive) != 0)
            return 0;
    return spoken.size();
}

struct Command {
    const SpokenMark* mark = nullptr;
    qsizetype length = 0;
};

// For each position, the spoken mark that starts there and is a command: it ends a segment,
// or the words after it start another command. Worked out from the end backwards.
std::vector<Command> commandsOf(const std::vector<Word>& words) {
    // The extra entry at the end has no mark, so commands[next] can be read when a phrase ends
    // with the last word.
    std::vector<Command> commands(words.size() + 1);
    for (qsizetype at = qsizetype(words.size()) - 1; at >= 0; --at) {
        for (const auto& mark : spokenMarks) {
            const qsizetype length = matchAt(words, at, mark);
            if (length == 0)
                continue;
            const qsizetype next = at + length;
            // In the single segment "really question mark new line", "new line" at 3 ends the
            // segment, so "question mark" at 1 counts too, because commands[3] is already set.
            if (words[next - 1].endsSegment || commands[next].mark) {
                commands[at] = {&mark, length};
                break;
            }
        }
    }
    return commands;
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

QString TranscriptFormatter::format(const QString& segments) {
    const std::vector<Word> words = wordsOf(segments);
    const std::vector<Command> commands = commandsOf(words);
    QString text;
    bool capitalise = true;
    bool space = false;
    for (qsizetype at = 0; at < qsizetype(words.size());) {
        if (const SpokenMark* found = commands[at].mark) {
            at += commands[at].length;
            if (found->breaksLine) {
                text += QString::fromLatin1(found->mark);
                space = false;
            } else if (!text.isEmpty() && !text.endsWith(u'\n')) {
                // Reached only with text before it on the same line: a comma or full stop that
                // opens the text or a line is dropped.
                text += QString::fromLatin1(found->mark);
                space = true;
            }
            // A comma leaves a pending capital alone, so after "full stop comma" the next word
            // still gets one.
            capitalise = capitalise || found->endsSentence;
            continue;
        }
        QString word = words[at++].text;
        if (capitalise || isFirstPersonI(word))
            word = withCapital(word);
        capitalise = false;
        // The space waits for a word, so none is written before a mark or at the end: the segments
        // "hello comma" and "world period" give "Hello, world."
        if (space)
            text += u' ';
        text += word;
        space = true;
    }
    return text;
}

} // namespace Parlo
