/*
 * Pins down how recognised words become readable text, as tables of input and exact expected
 * output. One half covers spoken punctuation, line breaks and capitals, the other the spelling of
 * the user's own terms. The two classes are tested separately, each without audio or a recogniser.
 */
#include "Parlo/speech/TranscriptFormatter.h"
#include "Parlo/speech/TermSpeller.h"

#include <gtest/gtest.h>

using Parlo::TermSpeller;
using Parlo::TranscriptFormatter;

// Line feeds in the input are the pauses between the decoder's segments.
TEST(TranscriptFormatter, FormatsSpokenWords) {
    // A pause alone adds neither a mark nor a capital. Full stops, question and exclamation marks
    // and line breaks capitalise the next word, while a comma or colon does not. A comma with no
    // text before it, at the start or right after a line break, is dropped, but a line break
    // stands even on its own. Commands can be chained, as in "yes comma new line".
    const struct {
        const char* words;
        const char* text;
    } cases[] = {
        {"", ""},
        {"hello world", "Hello world"},
        {"  hello   world  ", "Hello world"},
        {"hello world\nhow are you", "Hello world how are you"},
        {"hello comma\nworld period\nhow are you question mark", "Hello, world. How are you?"},
        {"stop exclamation mark\ngo exclamation point", "Stop! Go!"},
        {"this is it full stop\nnext", "This is it. Next"},
        {"dear sir colon\nthanks", "Dear sir: thanks"},
        {"first new line\nsecond", "First\nSecond"},
        {"one new paragraph\ntwo", "One\n\nTwo"},
        {"i think i'm sure i'll go and i've said i'd",
         "I think I'm sure I'll go and I've said I'd"},
        {"ice is nice", "Ice is nice"},
        {"comma\nleading mark", "Leading mark"},
        {"end new line comma\nnext", "End\nNext"},
        {"question period", "Question."},
        {"new line", "\n"},
        {"yes comma new line", "Yes,\n"},
        {"that is all period new paragraph", "That is all.\n\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranscriptFormatter::format(QString::fromUtf8(c.words)).toStdString(), c.text)
            << c.words;
}

TEST(TranscriptFormatter, KeepsMarkWordsThatAreNoCommand) {
    // Position decides, not meaning: the words act as a command only at the end of a segment. "the
    // trial period ended period" therefore keeps the first "period" and turns the last into a full
    // stop, and "the period" before a pause becomes "The." although a noun may have been meant.
    const struct {
        const char* words;
        const char* text;
    } cases[] = {
        {"the trial period ended in march", "The trial period ended in march"},
        {"a colon exam", "A colon exam"},
        {"a new line of cars", "A new line of cars"},
        {"the new paragraph reads well", "The new paragraph reads well"},
        {"put a comma here\nplease", "Put a comma here please"},
        {"a question mark appears", "A question mark appears"},
        {"the period\nended", "The. Ended"},
        {"a new line of cars new line", "A new line of cars\n"},
        {"the trial period ended period", "The trial period ended."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranscriptFormatter::format(QString::fromUtf8(c.words)).toStdString(), c.text)
            << c.words;
}

TEST(TermSpeller, SpellsTermsExactlyAsWritten) {
    // "Code" is a term of its own and also the end of a longer one, and the whole phrase must
    // still come out right. "C++" ends in characters that are not part of a word, so a regular
    // expression's \b would not match between it and the space after it.
    const TermSpeller speller({"Kubernetes", "nginx", "Visual Studio Code", "Code", "C++", ""});
    // Matching ignores case but needs whole words, hence "kubernetesish" stays. The stored
    // spelling wins even at the start of a sentence, where "Nginx" becomes "nginx".
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"We use kubernetes daily.", "We use Kubernetes daily."},
        {"Nginx serves it, and nginx again.", "nginx serves it, and nginx again."},
        {"open visual studio code now", "open Visual Studio Code now"},
        {"the code is fine", "the Code is fine"},
        {"i like c++ a lot", "i like C++ a lot"},
        {"kubernetesish stays", "kubernetesish stays"},
        {"nothing here", "nothing here"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(speller.spell(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
}

// Backslashes, dollars and ampersands are no references to anything: the term goes in as it is.
TEST(TermSpeller, PutsInTermsWithSpecialCharactersAsStored) {
    // These terms would change meaning inside a regular expression or its replacement text: \t
    // would match a tab, $ would anchor to the end, and \1 would insert a captured group. In the
    // last term the C++ literal stands for two backslashes, and both must survive.
    const TermSpeller speller({"c:\\temp", "\\1st", "$1", "R&D", "a\\\\b"});
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"C:\\Temp is full", "c:\\temp is full"},
        {"save to c:\\temp now and c:\\TEMP later", "save to c:\\temp now and c:\\temp later"},
        {"the \\1st one", "the \\1st one"},
        {"costs $1 only", "costs $1 only"},
        {"the r&d team", "the R&D team"},
        {"path A\\\\B", "path a\\\\b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(speller.spell(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
}
