#pragma once

#include "bench/BenchTarget.h"

#include <QString>
#include <vector>

namespace ParloTyping {

class TypingDesk;

// One text of the table every target is tried with.
struct TypingText {
    const char* name;
    QString text;
};

// What one insertion (and its undo) left in a target's field that held `prior` before.
struct TrialOutcome {
    QString field;
    QString prior;
    QString expected;
    QString typed;
    double typingMs = 0;
    bool undoAccepted = false;
    QString afterUndo;

    bool typedExactly() const { return typed == expected; }
    bool undoExact() const { return afterUndo == prior; }
    // Code points of `prior` that are no longer there after the undo.
    qsizetype priorLost() const;
};

// Types texts with Parlo's inserter into the bench's targets, after some prior text in the field,
// and takes them back.
class TypingTrial {
public:
    static const QString prior;

    // plain, accented, mixed scripts, emoji, a tab, decomposable symbols, 1,000 characters.
    static const std::vector<TypingText>& texts();
    static QString thousandCharacters();
    // What the field should hold after `text` was typed into `kind`: a terminal takes a line
    // feed as a space, a browser's field a tab.
    static QString typedForm(ParloBench::TargetKind kind, const QString& text);
    static bool isBrowser(ParloBench::TargetKind kind);
    // The field a text goes to: the multi-line one for tabs and line breaks, where there is one.
    static QString fieldFor(ParloBench::TargetKind kind, const QString& text);

    // Why `textName` cannot arrive as typed in `kind`: what the application does with a key, not
    // what Parlo types; null for every other case.
    static const char* outsideParlo(ParloBench::TargetKind kind, const char* textName);

    // Prepares the field with `prior`, types `text`, waits until it arrived (or stopped
    // changing), then undoes when `undo` and waits for the field to settle again.
    static TrialOutcome run(TypingDesk& desk, ParloBench::BenchTarget& target, const QString& text,
                            bool undo);
};

} // namespace ParloTyping
