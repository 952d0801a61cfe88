/*
 * Checks the record classes by themselves, mostly as plain objects without a store or context. The
 * tests cover default values, constructor results, the pairing of raw strings with enum values,
 * change signals, and the two-way link between a session and its draft. Expiry dates get the most
 * care: they count calendar days in the process's time zone, so ZoneOverride swaps that zone for
 * the length of one case. The last test alone puts a record into a store.
 */
#include "ParloCore/store/DictationSessionRecord.h"
#include "ParloCore/store/DictionaryEntry.h"
#include "ParloCore/store/ModelContainerFactory.h"
#include "ParloCore/store/RewritePreset.h"
#include "ParloCore/store/Settings.h"
#include "ParloCore/store/TranscriptDraftRecord.h"

#include <QTimeZone>
#include <ctime>
#include <gtest/gtest.h>
#include <memory>
#include <unicode/timezone.h>

using namespace ParloCore;

namespace {

TEST(RecordsTest, settingsStartWithTheirDefaultsAndTheSingletonIdentity) {
    const Settings settings;
    EXPECT_EQ(settings.id(),
              QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-000000000001")));
    EXPECT_EQ(settings.shortcutKeyCombo(), QStringLiteral("Fn"));
    EXPECT_EQ(settings.language(), QStringLiteral("en-US"));
    EXPECT_FALSE(settings.historyEnabled());
    EXPECT_FALSE(settings.reviewBeforeInserting());
    // Tests for a missing value; an empty string would count as a chosen key.
    EXPECT_FALSE(settings.preferredRewritePresetKey());
    // Allows five seconds between construction and this line, in either direction.
    EXPECT_LE(qAbs(settings.updatedAt().secsTo(QDateTime::currentDateTimeUtc())), 5);
}

TEST(RecordsTest, constructorsFillEveryField) {
    const RewritePreset preset(QStringLiteral("k"), QStringLiteral("K"), QStringLiteral("do"), 7);
    EXPECT_FALSE(preset.id().isNull());
    EXPECT_EQ(preset.sortOrder(), 7);
    // Equality needs one clock reading shared by both fields; two readings could differ by a
    // millisecond. The same goes for the dictionary entry below.
    EXPECT_EQ(preset.createdAt(), preset.updatedAt());

    const DictionaryEntry entry(QStringLiteral("  Xcode "));
    // Spaces at both ends are dropped and capitals lowered: "  Xcode " becomes "xcode".
    EXPECT_EQ(entry.normalizedTerm(), QStringLiteral("xcode"));
    EXPECT_EQ(entry.createdAt(), entry.updatedAt());
    EXPECT_NE(entry.id(), DictionaryEntry(QStringLiteral("x")).id());

    const DictationSessionRecord session(SessionOutcome::inserted,
                                         DictationSessionRecord::Platform::linux,
                                         QStringLiteral("polished"), 30);
    EXPECT_EQ(session.outcomeRaw(), QStringLiteral("inserted"));
    EXPECT_EQ(session.platformRaw(), QStringLiteral("Linux"));
    EXPECT_EQ(session.rewritePresetKeyUsed(), QStringLiteral("polished"));
    EXPECT_FALSE(session.wasUndone());
    EXPECT_EQ(session.draft(), nullptr);
    EXPECT_GT(session.expiresAt(), session.createdAt());

    const TranscriptDraftRecord draft(QStringLiteral("hello"), std::nullopt);
    EXPECT_EQ(draft.literalTranscript(), QStringLiteral("hello"));
    EXPECT_FALSE(draft.rewrittenText());
    EXPECT_EQ(draft.session(), nullptr);
}

TEST(RecordsTest, rawValuesReadWithTheirFallbacks) {
    struct Case {
        QString outcomeRaw;
        SessionOutcome outcome;
        QString platformRaw;
        DictationSessionRecord::Platform platform;
    };
    using Platform = DictationSessionRecord::Platform;
    // Matching of outcomes respects case: "Inserted" is not "inserted" and reads as copied, as do
    // empty and unknown strings. Platforms that aren't recognised read as linux, so the rows with
    // "linux" and "Windows" give the same answer.
    const Case cases[] = {
        {QStringLiteral("undone"), SessionOutcome::undone, QStringLiteral("macOS"),
         Platform::macOS},
        {QStringLiteral("keyboardInserted"), SessionOutcome::keyboardInserted,
         QStringLiteral("iPadOS"), Platform::iPadOS},
        {QStringLiteral(""), SessionOutcome::copied, QStringLiteral(""), Platform::linux},
        {QStringLiteral("Inserted"), SessionOutcome::copied, QStringLiteral("linux"),
         Platform::linux},
        {QStringLiteral("bogus"), SessionOutcome::copied, QStringLiteral("Windows"),
         Platform::linux},
    };
    // Starts as inserted, so a result of copied must come from the fallback and not from a value
    // left over from construction.
    DictationSessionRecord session(SessionOutcome::inserted, Platform::linux, std::nullopt, 30);
    for (const Case& each : cases) {
        session.setOutcomeRaw(each.outcomeRaw);
        session.setPlatformRaw(each.platformRaw);
        EXPECT_EQ(session.outcome(), each.outcome) << each.outcomeRaw.toStdString();
        EXPECT_EQ(session.platform(), each.platform) << each.platformRaw.toStdString();
        // Reading through the fallback must not rewrite the field, or a value this build doesn't
        // know would be lost at the next save.
        EXPECT_EQ(session.outcomeRaw(), each.outcomeRaw) << "the raw string stays as stored";
    }
    session.setOutcome(SessionOutcome::swapped);
    EXPECT_EQ(session.outcomeRaw(), QStringLiteral("swapped"));
    session.setPlatform(Platform::iOS);
    EXPECT_EQ(session.platformRaw(), QStringLiteral("iOS"));
}

TEST(RecordsTest, settingAFieldNotifiesOnlyOnChange) {
    Settings settings;
    int notifications = 0;
    QObject::connect(&settings, &Settings::languageChanged, [&] { ++notifications; });
    settings.setLanguage(QStringLiteral("de-DE"));
    settings.setLanguage(QStringLiteral("de-DE"));
    EXPECT_EQ(notifications, 1);
    // Reads through Qt's property system, which is how code that knows the field just by name gets
    // at it.
    EXPECT_EQ(settings.property("language").toString(), QStringLiteral("de-DE"));
}

TEST(RecordsTest, sessionAndDraftKeepBothSidesOfTheirLink) {
    DictationSessionRecord first(SessionOutcome::copied, DictationSessionRecord::Platform::linux,
                                 std::nullopt, 30);
    DictationSessionRecord second(SessionOutcome::copied, DictationSessionRecord::Platform::linux,
                                  std::nullopt, 30);
    auto* draft = new TranscriptDraftRecord(QStringLiteral("text"), std::nullopt);
    first.setDraft(draft);
    EXPECT_EQ(draft->session(), &first);
    // Moving the draft from its own side must update three places: the draft's link, the new
    // session's and the old session's. A stale link in first would leave two sessions claiming one
    // draft.
    draft->setSession(&second);
    EXPECT_EQ(second.draft(), draft);
    EXPECT_EQ(first.draft(), nullptr);
    // Clearing the link doesn't delete the draft, which is still read on the next line. The test
    // therefore frees it by hand, once no session points to it.
    second.setDraft(nullptr);
    EXPECT_EQ(draft->session(), nullptr);
    delete draft;
}

// Fixes the process's time zone for Qt and ICU, and puts the old one back.
class ZoneOverride {
public:
    // The old values are saved in the initialiser list, before the body changes anything. hadTz_
    // is kept apart because qgetenv gives an empty result both for an unset variable and for one
    // set to nothing.
    explicit ZoneOverride(const QByteArray& zone)
        : previousTz_(qgetenv("TZ"))
        , hadTz_(qEnvironmentVariableIsSet("TZ"))
        , previousIcu_(icu::TimeZone::createDefault()) {
        qputenv("TZ", zone);
        // Makes the C library read TZ again; changing the variable alone needn't affect the zone
        // it already holds.
        tzset();
        // ICU keeps a default zone of its own, so it is set separately. adoptDefault takes
        // ownership of the new object.
        icu::TimeZone::adoptDefault(
            icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.constData())));
    }
    ~ZoneOverride() {
        if (hadTz_)
            qputenv("TZ", previousTz_);
        else
            qunsetenv("TZ");
        tzset();
        // Hands the saved zone back to ICU, which owns it from here on, so this class must not
        // delete it.
        icu::TimeZone::adoptDefault(previousIcu_);
    }

private:
    QByteArray previousTz_;
    bool hadTz_;
    icu::TimeZone* previousIcu_;
};

TEST(RecordsTest, expiryIsThirtyCalendarDaysAcrossDaylightSavingChanges) {
    struct Case {
        QByteArray zone;
        QDate created;
        QDate expires;
    };
    // For the first row, noon on 7 March is 17:00 UTC, and noon on 6 April is 16:00 UTC, which is
    // 719 hours later rather than 720. In the autumn row the clocks go back and the gap is 721
    // hours.
    const Case cases[] = {
        {"America/New_York", QDate(2026, 3, 7), QDate(2026, 4, 6)},     // springs forward 03-08
        {"America/New_York", QDate(2026, 10, 31), QDate(2026, 11, 30)}, // falls back 11-01
        {"Europe/Berlin", QDate(2026, 3, 28), QDate(2026, 4, 27)},      // springs forward 03-29
    };
    for (const Case& each : cases) {
        // Has to be in place before the session is built and is undone at the end of each pass.
        const ZoneOverride zone(each.zone);
        const QTimeZone timeZone(each.zone);
        const QDateTime created(each.created, QTime(12, 0), timeZone);
        // The creation time is passed in UTC, so the record can learn the zone from the process
        // default and from nowhere else.
        const DictationSessionRecord session(SessionOutcome::inserted,
                                             DictationSessionRecord::Platform::linux, std::nullopt,
                                             30, created.toUTC());
        const QDateTime expected(each.expires, QTime(12, 0), timeZone);
        // QDateTime compares instants, so a UTC value equals the same moment given in a named
        // zone.
        EXPECT_EQ(session.createdAt(), created) << each.zone.constData();
        EXPECT_EQ(session.expiresAt(), expected) << each.zone.constData();
        // Adding 30 times 24 hours would land at 13:00 local time in spring and 11:00 in autumn;
        // this rules out that shortcut.
        EXPECT_NE(session.expiresAt(), created.addSecs(30 * 24 * 3600)) << each.zone.constData();
    }
}

TEST(RecordsTest, anInvalidInstantExpiresAtItself) {
    // There is no date to add days to, so the invalid value comes back as it is and callers can
    // still test it with isValid.
    EXPECT_EQ(DictationSessionRecord::expiryDate(QDateTime(), 30), QDateTime());
}

TEST(RecordsTest, containerFactoryMakesAWorkingStoreInMemory) {
    EXPECT_EQ(ModelContainerFactory::cloudKitContainerIdentifier, QStringLiteral("parlo"));
    auto container = ModelContainerFactory::make(true);
    ModelContext& context = container->mainContext();
    context.insert(std::make_unique<DictionaryEntry>(QStringLiteral("term")));
    // Counts include unsaved inserts, so the count below doesn't depend on this line; what it adds
    // is that the save must go through.
    context.save();
    EXPECT_EQ(context.count<DictionaryEntry>(), 1);
}

} // namespace
