/*
 * Exercises the history page's view model on an in-memory store: what each row shows, the order of
 * rows, the on/off setting and deleting. Tests insert session records, with or without a
 * transcript draft, and read the rows back by role name as a view would. The rows and the setting
 * follow the store through live queries, so reads wait for these to catch up first.
 */
#include "Parlo/library/HistoryViewModel.h"
#include "IcuDefaultLocale.h"
#include "ParloCore/store/DictationSessionRecord.h"
#include "ParloCore/store/Settings.h"
#include "ParloCore/store/SettingsOperations.h"
#include "ParloCore/store/Store.h"
#include "ParloCore/store/TranscriptDraftRecord.h"
#include "store/StoreTesting.h"

#include <gtest/gtest.h>

using namespace ParloCore;
using Parlo::HistoryViewModel;

namespace {

using Outcome = DictationSessionRecord::Outcome;
using Platform = DictationSessionRecord::Platform;

// The text of a dictation as spoken and, where there is one, its rewrite; the row shows the
// rewrite if present.
struct Draft {
    QString literal;
    std::optional<QString> rewritten;
};

class HistoryViewModelTest : public testing::Test {
protected:
    // The context takes over both records and hands back plain pointers, which stay usable until
    // the record is removed. Without a draft the session is left unlinked, which gives a row with
    // empty text.
    DictationSessionRecord* record(Outcome outcome, const std::optional<QString>& preset,
                                   const std::optional<Draft>& draft,
                                   const QDateTime& createdAt = QDateTime::currentDateTime()) {
        auto* session = context_.insert(std::make_unique<DictationSessionRecord>(
            outcome, Platform::linux, preset, 30, createdAt));
        if (draft) {
            session->setDraft(context_.insert(
                std::make_unique<TranscriptDraftRecord>(draft->literal, draft->rewritten)));
        }
        return session;
    }

    // The condition is never true, so events are handled for the full wait.
    void settle() {
        Testing::spinUntil([] { return false; }, 20);
    }

    // Settles before each read, so a test may change a record and read the row straight away.
    QString shown(int row, const QByteArray& role) {
        settle();
        QAbstractItemModel* rows = model_.sessions();
        return rows->index(row, 0).data(rows->roleNames().key(role)).toString();
    }

    std::unique_ptr<Store> store_ = Store::openInMemory();
    ModelContext& context_ = store_->mainContext();
    // Declared after the store and its context, so it is destroyed before them.
    HistoryViewModel model_{context_};
};

TEST_F(HistoryViewModelTest, anEmptyStoreShowsNoRowsAndHistoryOff) {
    EXPECT_EQ(model_.count(), 0);
    EXPECT_EQ(model_.sessions()->rowCount(), 0);
    EXPECT_FALSE(model_.historyEnabled());
    EXPECT_EQ(model_.error(), "");
}

TEST_F(HistoryViewModelTest, cellsShowOutcomePresetDeviceAndText) {
    struct Case {
        const char* name;
        Outcome outcome;
        bool undone;
        std::optional<QString> preset;
        std::optional<Draft> draft;
        QString outcomeLabel;
        QString presetLabel;
        QString text;
    };
    // A missing preset is shown as "Literal", and a preset name gets capitals: "my style" becomes
    // "My Style". The second case has both texts and must show "Hello there.", not the spoken "um
    // hello there".
    const std::vector<Case> cases = {
        {"copied and undone", Outcome::copied, true, std::nullopt, Draft{"hello", std::nullopt},
         "Copied (undone)", "Literal", "hello"},
        {"polished rewrite", Outcome::inserted, false, "polished",
         Draft{"um hello there", "Hello there."}, "Inserted", "Polished", "Hello there."},
        {"no draft", Outcome::keyboardInserted, false, "my style", std::nullopt, "Keyboardinserted",
         "My Style", ""},
    };
    for (const Case& test : cases) {
        DictationSessionRecord* session = record(test.outcome, test.preset, test.draft);
        session->setWasUndone(test.undone);
        EXPECT_EQ(shown(0, "outcomeLabel"), test.outcomeLabel) << test.name;
        EXPECT_EQ(shown(0, "preset"), test.presetLabel) << test.name;
        EXPECT_EQ(shown(0, "text"), test.text) << test.name;
        EXPECT_EQ(shown(0, "device"), "Linux") << test.name;
        // Removes the session so that the next case's record is again row 0.
        context_.remove(session);
    }
}

TEST_F(HistoryViewModelTest, newestComesFirstWithTheTimeInTheUsersLocale) {
    const QDateTime morning(QDate(2025, 3, 5), QTime(9, 30));
    record(Outcome::inserted, std::nullopt, Draft{"older", std::nullopt}, morning);
    // Inserted last and an hour later, at 10:30, so it must move ahead of the first record.
    record(Outcome::inserted, std::nullopt, Draft{"newer", std::nullopt}, morning.addSecs(3600));
    EXPECT_EQ(shown(0, "text"), "newer");
    EXPECT_EQ(shown(1, "text"), "older");

    const IcuDefaultLocale english("en_US");
    // The time is formatted when the row is read, so a change of locale shows without touching the
    // record. The space before "AM" is the narrow no-break one, U+202F, and an ordinary space
    // would not match.
    EXPECT_EQ(shown(1, "when"), QStringLiteral("Mar 5, 9:30\u202FAM"));
    // Destroyed before `english`, as locals go in reverse order, so the two changes of the default
    // locale are undone from the inside out.
    const IcuDefaultLocale german("de_DE");
    EXPECT_EQ(shown(1, "when"), QStringLiteral("5. März, 09:30"));
}

TEST(HistoryWhenSample, isTheLongestTimeOfTheUsersClock) {
    struct SampleCase {
        const char* locale;
        const char* sample;
    };
    // US English: a two-digit hour with its day-period marker; 24-hour clocks: none, and the
    // longest month name.
    const SampleCase cases[] = {
        {"en_US", "Jan 28, 12:59 AM"},
        {"en_GB", "28 Sept, 00:59"},
        {"de_DE", "28. Sept., 00:59"},
    };
    for (const SampleCase& c : cases) {
        // Lasts for one pass of the loop, so each case formats under its own locale.
        const IcuDefaultLocale locale(c.locale);
        EXPECT_EQ(HistoryViewModel::whenSample().toStdString(), c.sample) << c.locale;
    }
}

TEST_F(HistoryViewModelTest, aChangedRecordIsShownAgain) {
    DictationSessionRecord* session = record(Outcome::copied, std::nullopt, std::nullopt);
    EXPECT_EQ(shown(0, "outcomeLabel"), "Copied");
    // The row has already been read once, so this checks that an edit reaches a row on display and
    // not just a newly built one.
    session->setWasUndone(true);
    EXPECT_EQ(shown(0, "outcomeLabel"), "Copied (undone)");
}

TEST_F(HistoryViewModelTest, historyEnabledFollowsTheSettingsRow) {
    // Creates the settings row if there is none. It starts with history off, so the row's mere
    // appearance must not turn the page on.
    Settings* settings = fetchOrCreateSettings(context_);
    settle();
    EXPECT_FALSE(model_.historyEnabled());
    settings->setHistoryEnabled(true);
    settle();
    EXPECT_TRUE(model_.historyEnabled());
    settings->setHistoryEnabled(false);
    settle();
    EXPECT_FALSE(model_.historyEnabled());
}

TEST_F(HistoryViewModelTest, deletingARowRemovesItsDraftAndSavesAtOnce) {
    record(Outcome::inserted, std::nullopt, Draft{"keep", std::nullopt});
    DictationSessionRecord* doomed = record(Outcome::copied, std::nullopt, Draft{"drop", "Drop."});
    settle();
    model_.deleteSession(doomed->id().toString(QUuid::WithoutBraces));
    // Checked before settling: the deletion has to be saved by the time the call returns, not at
    // some later save.
    EXPECT_FALSE(context_.hasChanges());
    EXPECT_EQ(context_.count<DictationSessionRecord>(), 1);
    // One draft is left, the kept session's; the deleted session took its own along.
    EXPECT_EQ(context_.count<TranscriptDraftRecord>(), 1);
    // The store is already right, but the model's count comes from the live query and needs time
    // to follow.
    settle();
    EXPECT_EQ(model_.count(), 1);
    EXPECT_EQ(model_.error(), "");
}

} // namespace
