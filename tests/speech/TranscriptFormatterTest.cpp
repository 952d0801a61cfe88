#include "Parlo/speech/TranscriptFormatter.h"
#include "Parlo/speech/TermSpeller.h"

#include <gtest/gtest.h>

using Parlo::TermSpeller;
using Parlo::TranscriptFormatter;

TEST(TranscriptFormatter, FormatsSpokenWords) {
    const struct {
        const char* words;
        const char* text;
    } cases[] = {
        {"", ""},
        {"hello world", "Hello world"},
        {"  hello   world  ", "Hello world"},
        {"hello comma world period how are you question mark", "Hello, world. How are you?"},
        {"stop exclamation mark go exclamation point", "Stop! Go!"},
        {"this is it full stop next", "This is it. Next"},
        {"dear sir colon thanks", "Dear sir: thanks"},
        {"first new line second", "First\nSecond"},
        {"one new paragraph two", "One\n\nTwo"},
        {"i think i'm sure i'll go and i've said i'd",
         "I think I'm sure I'll go and I've said I'd"},
        {"ice is nice", "Ice is nice"},
        {"comma leading mark", "Leading mark"},
        {"end new line comma next", "End\nNext"},
        {"question period", "Question."},
        {"new line", "\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranscriptFormatter::format(QString::fromUtf8(c.words)).toStdString(), c.text)
            << c.words;
}

TEST(TermSpeller, SpellsTermsExactlyAsWritten) {
    const TermSpeller speller({"Kubernetes", "nginx", "Visual Studio Code", "Code", "C++", ""});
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
