/*
 * Checks that a query model over one record type keeps its rows in step with a ModelContext. The
 * tests build a LiveQuery on the main context of a fresh in-memory store, change records through
 * that context, and read the rows back by role name. Updates may reach the model later than the
 * change itself, so the tests wait with spinUntil before they look at the rows.
 */
#include "ParloCore/store/LiveQuery.h"
#include "ParloCore/store/DictationSessionRecord.h"
#include "ParloCore/store/DictionaryEntry.h"
#include "ParloCore/store/Store.h"
#include "StoreTesting.h"

#include <gtest/gtest.h>

using namespace ParloCore;
using ParloCore::Testing::spinUntil;

namespace {

// Searches the role table backwards, from name to number, and gives -1 when no role has that name.
int roleNamed(const LiveQuery& query, const QByteArray& name) {
    return query.roleNames().key(name, -1);
}

QStringList column(const LiveQuery& query, const QByteArray& role) {
    QStringList values;
    for (int row = 0; row < query.rowCount(); ++row)
        values.append(query.data(query.index(row), roleNamed(query, role)).toString());
    return values;
}

class LiveQueryTest : public testing::Test {
protected:
    // Must stay above context_: members are initialised in declaration order, and context_ refers
    // into this store.
    std::unique_ptr<Store> store_ = Store::openInMemory();
    ModelContext& context_ = store_->mainContext();
};

TEST_F(LiveQueryTest, rolesAreTheRecordsFieldNames) {
    const auto query = LiveQuery::of<DictationSessionRecord>(context_);
    const QList<QByteArray> names = query->roleNames().values();
    for (const char* name : {"record", "id", "createdAt", "expiresAt", "outcomeRaw", "platformRaw",
                             "rewritePresetKeyUsed", "wasUndone", "draft", "outcome", "platform"})
        EXPECT_TRUE(names.contains(QByteArray(name))) << name;
}

TEST_F(LiveQueryTest, followsInsertionsChangesAndDeletions) {
    // "Beta" goes in first, yet "alpha" must come out on top. Sorting on normalizedTerm does that;
    // a plain sort on term would put the capital B first.
    const auto query = LiveQuery::of<DictionaryEntry>(
        context_, SortDescriptor::plain(QStringLiteral("normalizedTerm")));
    int dataChanges = 0;
    QObject::connect(query.get(), &LiveQuery::dataChanged, [&] { ++dataChanges; });
    EXPECT_EQ(query->rowCount(), 0);

    context_.insert(std::make_unique<DictionaryEntry>(QStringLiteral("Beta")));
    auto* alpha = context_.insert(std::make_unique<DictionaryEntry>(QStringLiteral("alpha")));
    ASSERT_TRUE(spinUntil([&] { return query->rowCount() == 2; }));
    EXPECT_EQ(column(*query, "term"), QStringList({"alpha", "Beta"}));
    EXPECT_EQ(query->at<DictionaryEntry>(0), alpha);

    // The row count and the order stay the same here, so dataChanged is the signal to wait for.
    alpha->setTerm(QStringLiteral("ALPHA"));
    ASSERT_TRUE(spinUntil([&] { return dataChanges > 0; }));
    EXPECT_EQ(column(*query, "term"), QStringList({"ALPHA", "Beta"}));

    context_.remove(alpha);
    ASSERT_TRUE(spinUntil([&] { return query->rowCount() == 1; }));
    EXPECT_EQ(column(*query, "term"), QStringList({"Beta"}));
}

TEST_F(LiveQueryTest, ignoresOtherRecordTypes) {
    const auto query = LiveQuery::of<DictionaryEntry>(context_);
    int resets = 0;
    QObject::connect(query.get(), &LiveQuery::modelReset, [&] { ++resets; });
    context_.insert(std::make_unique<DictationSessionRecord>(
        SessionOutcome::copied, DictationSessionRecord::Platform::linux, std::nullopt, 30));
    // The condition never holds, so the wait runs to its limit and gives a late reset time to show
    // up.
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(resets, 0);
}

} // namespace
