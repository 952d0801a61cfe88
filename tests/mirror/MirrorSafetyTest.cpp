/*
 * Sends awkward text through the mirror in both directions and checks that it stays plain data.
 * Local input is refused by an exception at the moment of insertion, whereas a bad row found in
 * the database is passed over so that later rows still arrive. Both tests use the plain MirrorTest
 * fixture and its fresh database.
 */
#include "MirrorTesting.h"

#include "ParloCore/store/DictionaryError.h"
#include "ParloCore/store/RewritePreset.h"

namespace ParloCore::Testing {
namespace {

TEST_F(MirrorTest, hostileTermsTravelVerbatimAndAreNeverExecuted) {
    Computer first;
    Computer second;
    const QStringList hostile{
        QStringLiteral("Robert'); DROP TABLE parlo_dictionary_entry;--"),
        QStringLiteral("a\"b;c"),
        QStringLiteral("$1 \\x00 '' \"\""),
        QStringLiteral("}]{\"deleted\": true}"),
        QStringLiteral("Ünïcödé 🇫🇷"),
    };
    // Inserted before either mirror starts, so the terms travel with the first synchronisation and
    // not as single live edits.
    for (const QString& term : hostile)
        insertDictionaryEntry(term, first.context());
    EXPECT_THROW(insertDictionaryEntry(QString(10000, u'x'), first.context()), DictionaryError);
    ASSERT_TRUE(first.startMirror());
    ASSERT_TRUE(second.startMirror());
    QStringList expected = hostile;
    // terms() returns a sorted list, so the expected one has to be sorted too.
    std::sort(expected.begin(), expected.end());
    ASSERT_TRUE(spinUntil([&] { return second.terms() == expected; }));
    // The count shows that the table still exists and holds the five terms; the oversized one was
    // refused before it could be sent.
    EXPECT_EQ(remote(QStringLiteral("SELECT count(*) FROM parlo_dictionary_entry")),
              QList<QStringList>{{QString::number(hostile.size())}});
}

TEST_F(MirrorTest, remoteRowsThatFailTheChecksAreSkippedAndTheSyncGoesOn) {
    Computer first;
    ASSERT_TRUE(first.startMirror());
    ASSERT_TRUE(spinUntil([&] { return first.settled(); }));
    const QString insert = QStringLiteral(
        "INSERT INTO parlo_dictionary_entry (id, \"term\", \"normalizedTerm\", \"createdAt\", "
        "\"updatedAt\", changed_at, device) VALUES (gen_random_uuid(), $1, '', 0, 0, 1, "
        "gen_random_uuid())");
    // Only the last of these four is usable: it is trimmed to "Good", and its normalized form is
    // worked out locally as "good", although the row carries an empty one. A single notification
    // then announces all the rows.
    remote(insert, {QString(10000, u'y')});
    remote(insert, {QStringLiteral("   ")});
    remote(insert, {QString(101, u'z')});
    remote(insert, {QStringLiteral("  Good  ")});
    remote(QStringLiteral("INSERT INTO parlo_settings (id, \"language\", changed_at, device) "
                          "VALUES (gen_random_uuid(), 'xx', 1, gen_random_uuid())"));
    remote(QStringLiteral("NOTIFY parlo_changes"));
    ASSERT_TRUE(spinUntil([&] { return first.terms() == QStringList{QStringLiteral("Good")}; }));
    EXPECT_EQ(first.entry(QStringLiteral("Good"))->normalizedTerm(), QStringLiteral("good"));
    EXPECT_EQ(first.settings().language(), QStringLiteral("en-US"));

    // A row lacking values reads as the declared defaults.
    remote(QStringLiteral("INSERT INTO parlo_rewrite_preset (id, \"key\", changed_at, device) "
                          "VALUES (gen_random_uuid(), 'polished', 1, gen_random_uuid())"));
    remote(QStringLiteral("NOTIFY parlo_changes"));
    ASSERT_TRUE(spinUntil([&] { return first.context().count<RewritePreset>() == 1; }));
    const RewritePreset* preset = first.context().fetch<RewritePreset>().value(0);
    EXPECT_EQ(preset->key(), QStringLiteral("polished"));
    EXPECT_EQ(preset->instructionText(), QString());
    EXPECT_EQ(preset->sortOrder(), 0);

    // Later rows still arrive.
    Computer second;
    // Started after the bad rows are in the table, so its first read has to get past them as well.
    ASSERT_TRUE(second.startMirror());
    insertDictionaryEntry(QStringLiteral("After"), second.context());
    EXPECT_TRUE(spinUntil([&] { return first.entry(QStringLiteral("After")) != nullptr; }));
}

} // namespace
} // namespace ParloCore::Testing
