/*
 * Fills a store with fixed sample rows whose dates are counted back from the present. Terms go in
 * through insertDictionaryEntry and are dated afterwards, then each row of a local table becomes a
 * session record with a draft attached. The history setting is written last, and one save at the
 * end covers all of it.
 */
#include "LibrarySampleData.h"

#include "ParloCore/store/DictationSessionRecord.h"
#include "ParloCore/store/DictionaryEntry.h"
#include "ParloCore/store/DictionaryOperations.h"
#include "ParloCore/store/ModelContext.h"
#include "ParloCore/store/Settings.h"
#include "ParloCore/store/SettingsOperations.h"
#include "ParloCore/store/TranscriptDraftRecord.h"

using namespace ParloCore;

namespace {

struct SampleSession {
    int minutesAgo;
    DictationSessionRecord::Outcome outcome;
    bool undone;
    std::optional<QString> preset;
    QString literal;
    std::optional<QString> rewritten;
};

} // namespace

void addLibrarySampleData(ModelContext& context, bool historyEnabled) {
    const QDateTime now = QDateTime::currentDateTime();
    const QStringList terms = {"Kubernetes", "Xcode",    "iPhone",
                               "PostgreSQL", "Ollama",   "pocketsphinx",
                               "Debian",     "Qt Quick", "Anneliese Brünnhilde"};
    for (int index = 0; index < terms.size(); ++index) {
        DictionaryEntry* entry = insertDictionaryEntry(terms[index], context);
        // Spaces the terms three days apart: index 0 is dated 1 day ago, index 1 is 4 days ago and
        // index 8 is 25 days ago.
        entry->setCreatedAt(now.addDays(-3 * index - 1));
    }

    using Outcome = DictationSessionRecord::Outcome;
    // The ages lie on both sides of a day: 190 minutes is about 3 hours, 1500 is 25 hours and 2900
    // is a little over 48. Rows without a preset have no rewritten text either.
    const std::vector<SampleSession> sessions = {
        {4, Outcome::inserted, false, "polished", "um so the deploy is done can you check it",
         "The deploy is done. Can you check it?"},
        {38, Outcome::copied, true, std::nullopt, "ship it on friday after the review", {}},
        {190, Outcome::inserted, false, "concise",
         "so basically what I wanted to say is that the meeting tomorrow should probably move "
         "to the afternoon because half of the team is travelling in the morning and the "
         "other half has the release call",
         "Let's move tomorrow's meeting to the afternoon: half the team travels in the "
         "morning and the other half has the release call. I'll send a new invite once "
         "everyone has confirmed the slot works for them."},
        {1500, Outcome::inserted, false, std::nullopt, "Kubernetes pods restart every hour", {}},
        {2900, Outcome::copied, false, "polished", "thanks for the quick fix",
         "Thanks for the quick fix!"},
    };
    for (const SampleSession& sample : sessions) {
        // insert takes the record over and returns a pointer to it, through which the undone flag
        // and the draft are set.
        auto* session = context.insert(std::make_unique<DictationSessionRecord>(
            sample.outcome, DictationSessionRecord::Platform::linux, sample.preset, 30,
            now.addSecs(-60 * sample.minutesAgo)));
        session->setWasUndone(sample.undone);
        session->setDraft(context.insert(
            std::make_unique<TranscriptDraftRecord>(sample.literal, sample.rewritten)));
    }
    fetchOrCreateSettings(context)->setHistoryEnabled(historyEnabled);
    context.save();
}
