/*
 * Puts the store mirror in front of a database that misbehaves: rows no local edit could produce,
 * lost notifications, refused writes, extreme timestamps and too many rows. Each `Computer` has
 * its own store and mirror, and they meet only in the shared database, which the tests also write
 * to directly with SQL. Because arrival is asynchronous, tests wait for a condition; to show that
 * a row was ignored, they send marker terms after it and wait for those. The last two tests need
 * no database and check which transport security is derived from a PostgreSQL service file.
 */
#include "MirrorTesting.h"

#include "ParloCore/store/RewritePreset.h"
#include "ParloMirror/PgTransportSecurity.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <limits>

namespace ParloCore::Testing {
namespace {

using namespace std::chrono_literals;

const QString int64Max = QString::number(std::numeric_limits<qint64>::max());
const QString int64Min = QString::number(std::numeric_limits<qint64>::min());

// The stamp lies a second ahead of the clock, and so past the edits a test has just made locally.
QString soon() {
    return QString::number(QDateTime::currentMSecsSinceEpoch() + 1000);
}

class MirrorHostilityTest : public MirrorTest {
protected:
    // Writes a dictionary row directly, as another writer of the database could.
    void writeTerm(const QString& term, const QString& changedAt = QStringLiteral("1"),
                   bool notify = true) {
        // The one stamp fills the created, updated and changed columns alike, and the normalised
        // form is left empty. The random device makes the row come from none of the test's
        // computers.
        remote(QStringLiteral("INSERT INTO parlo_dictionary_entry (id, \"term\", "
                              "\"normalizedTerm\", \"createdAt\", \"updatedAt\", changed_at, "
                              "device) VALUES (gen_random_uuid(), $1, '', $2, $2, $2, "
                              "gen_random_uuid())"),
               {term, changedAt});
        if (notify)
            remote(QStringLiteral("NOTIFY parlo_changes"));
    }

    // Rows of every table are read in the order settings, styles, dictionary. A term written
    // after another term has arrived is read by a pass that began after that one: once it
    // has arrived too, every row written before the first has been looked at.
    bool processedUpTo(Computer& computer) {
        for (int round = 0; round < 2; ++round) {
            // The number keeps rising over all calls in a test, so a marker never equals an
            // earlier one that has already arrived.
            const QString marker = QStringLiteral("marker %1").arg(++markers_);
            writeTerm(marker);
            if (!spinUntil([&] { return computer.entry(marker) != nullptr; }))
                return false;
        }
        return true;
    }

    // All mirrors are started before the first wait, so they connect side by side. The result is
    // false when one can't start or they don't all settle in time.
    static bool startedAndSettled(std::initializer_list<Computer*> computers) {
        for (Computer* computer : computers) {
            if (!computer->startMirror())
                return false;
        }
        return spinUntil([&] {
            return std::all_of(computers.begin(), computers.end(),
                               [](Computer* computer) { return computer->settled(); });
        });
    }

    // Also the number of dictionary entries that `processedUpTo` has added, two for each
    // successful call, which lets a test check that nothing else got in.
    int markers_ = 0;
};

TEST_F(MirrorHostilityTest, remoteRowsBreakingTheRulesOfLocalEditsAreSkipped) {
    Computer first;
    first.settings();
    ASSERT_TRUE(first.startMirror());
    ASSERT_TRUE(spinUntil([&] { return first.settled(); }));

    struct SettingsCase {
        const char* name;
        const char* column;
        QString value;
        bool deleted;
    };
    const SettingsCase settingsCases[] = {
        {"empty shortcut", "shortcutKeyCombo", QString(), false},
        {"shortcut without a modifier", "shortcutKeyCombo", QStringLiteral("K"), false},
        {"shortcut with a line feed", "shortcutKeyCombo", QStringLiteral("⌘ K\nX"), false},
        {"shortcut with a long key name", "shortcutKeyCombo",
         QStringLiteral("⌘ ") + QString(40, u'K'), false},
        {"unknown style", "preferredRewritePresetKey", QStringLiteral("evil"), false},
        {"deletion of the settings row", "shortcutKeyCombo", QStringLiteral("⌘ K"), true},
    };
    for (const SettingsCase& each : settingsCases) {
        const QString column = QString::fromLatin1(each.column);
        // A column name can't be a query parameter, so it is filled in from the fixed table above,
        // while the values stay parameters. The settings row has one fixed id, so the first case
        // may insert it and later ones update it.
        remote(QStringLiteral("INSERT INTO parlo_settings (id, \"%1\", \"historyEnabled\", "
                              "changed_at, device, deleted) VALUES "
                              "('00000000-0000-0000-0000-000000000001', $1, true, $2, "
                              "gen_random_uuid(), $3) ON CONFLICT (id) DO UPDATE SET \"%1\" = "
                              "excluded.\"%1\", \"historyEnabled\" = true, changed_at = "
                              "excluded.changed_at, device = excluded.device, deleted = "
                              "excluded.deleted, revision = nextval('parlo_revision')")
                   .arg(column),
               {each.value, soon(), each.deleted ? QStringLiteral("t") : QStringLiteral("f")});
        // The statement above sends no notification. The markers do, and the settings are read
        // before the dictionary in the same pass.
        ASSERT_TRUE(processedUpTo(first)) << each.name;
        // Every case also sends `historyEnabled` as true, a valid value. That it stays false shows
        // that the row was refused as a whole and not just its bad column.
        EXPECT_FALSE(first.settings().historyEnabled()) << each.name;
        EXPECT_EQ(first.settings().shortcutKeyCombo(), QStringLiteral("Fn")) << each.name;
        EXPECT_EQ(first.context().count<Settings>(), 1) << each.name;
    }

    // An unknown language keeps the stored one; the rest of the row is taken.
    first.settings().setLanguage(QStringLiteral("fr-FR"));
    // The local language has to be sent before the row is changed remotely, or the two edits would
    // overlap.
    ASSERT_TRUE(spinUntil([&] { return first.settled(); }));
    // Besides the unknown language, this puts valid values over the shortcut and style left by the
    // cases and takes back the deletion from the last one.
    remote(
        QStringLiteral("UPDATE parlo_settings SET \"language\" = 'zz', \"historyEnabled\" = "
                       "true, \"shortcutKeyCombo\" = '⌃ ⌥ Space', \"preferredRewritePresetKey\" = "
                       "'concise', deleted = false, "
                       "changed_at = $1, revision = nextval('parlo_revision')"),
        {soon()});
    ASSERT_TRUE(processedUpTo(first));
    EXPECT_TRUE(first.settings().historyEnabled());
    EXPECT_EQ(first.settings().shortcutKeyCombo(), QStringLiteral("⌃ ⌥ Space"));
    EXPECT_EQ(first.settings().language(), QStringLiteral("fr-FR"));
    EXPECT_EQ(first.settings().preferredRewritePresetKey(), QStringLiteral("concise"));

    struct PresetCase {
        const char* name;
        QString key;
        QString displayName;
        QString instructionText;
        QString sortOrder;
        bool accepted;
    };
    // The accepted style has to stay last, because the count covers the whole table: it is 0
    // through all the refused rows and 1 only after this one. Its instructions contain a line
    // feed, which is allowed there though not in a term.
    const PresetCase presetCases[] = {
        {"5 MB of instructions", QStringLiteral("big"), QStringLiteral("Big"),
         QString(5 * 1024 * 1024, u'x'), QStringLiteral("3"), false},
        {"lowest sort order", QStringLiteral("low"), QStringLiteral("Low"), QString(), int64Min,
         false},
        {"highest sort order", QStringLiteral("high"), QStringLiteral("High"), QString(), int64Max,
         false},
        {"key with a control character", QStringLiteral("a\u001bb"), QStringLiteral("Esc"),
         QString(), QStringLiteral("3"), false},
        {"name of 101 characters", QStringLiteral("long"), QString(101, u'n'), QString(),
         QStringLiteral("3"), false},
        {"a fair style", QStringLiteral("brief"), QStringLiteral("Brief"),
         QStringLiteral("Be brief.\nVery brief."), QStringLiteral("3"), true},
    };
    for (const PresetCase& each : presetCases) {
        remote(QStringLiteral("INSERT INTO parlo_rewrite_preset (id, \"key\", \"displayName\", "
                              "\"instructionText\", \"sortOrder\", changed_at, device) VALUES "
                              "(gen_random_uuid(), $1, $2, $3, $4, 1, gen_random_uuid())"),
               {each.key, each.displayName, each.instructionText, each.sortOrder});
        ASSERT_TRUE(processedUpTo(first)) << each.name;
        EXPECT_EQ(first.context().count<RewritePreset>(), each.accepted ? 1 : 0) << each.name;
    }

    // The second term holds the right-to-left override, which makes it read as evilexe.txt on
    // screen. The third is a single visible character made of 20,001 code units, so a limit on
    // visible characters alone would let it through.
    const QStringList badTerms{
        QStringLiteral("two\nlines"),
        QStringLiteral("evil\u202Etxt.exe"),
        QStringLiteral("a") + QStringLiteral("\u0301").repeated(20000),
        QStringLiteral("tab\there"),
    };
    for (const QString& term : badTerms)
        writeTerm(term);
    ASSERT_TRUE(processedUpTo(first));
    // Only the markers are there, so none of the bad terms was stored, not even in a shortened or
    // cleaned form.
    EXPECT_EQ(first.context().count<DictionaryEntry>(), markers_);
}

TEST_F(MirrorHostilityTest, aChangeWhoseNotificationWasLostArrivesWithTheNextTimedPull) {
    Computer healing;
    Computer waiting;
    ASSERT_TRUE(healing.startMirror());
    // Only this computer pulls often. The other keeps its usual interval and serves the second
    // half of the test, where notifications have to do the work.
    healing.mirror->setPullInterval(300ms);
    ASSERT_TRUE(waiting.startMirror());
    ASSERT_TRUE(spinUntil([&] { return healing.settled() && waiting.settled(); }));

    // Written without a notification, as if it had been lost on the way. The first might
    // still come with the pull made on connecting; the later ones only the timer brings.
    for (int index = 0; index < 3; ++index) {
        const QString term = QStringLiteral("Unannounced %1").arg(index);
        writeTerm(term, QStringLiteral("1"), false);
        ASSERT_TRUE(spinUntil([&] { return healing.entry(term) != nullptr; }, 5000)) << index;
    }

    // Notifications sent while the mirror is reading results are not lost either; the first
    // brings the unannounced terms along.
    Computer writer;
    ASSERT_TRUE(writer.startMirror());
    for (int index = 0; index < 60; ++index) {
        insertDictionaryEntry(QStringLiteral("burst %1").arg(index), writer.context());
        // The pauses spread the inserts over at least 300 ms, so that notifications can come in
        // while earlier results are still being read.
        waitMs(5);
    }
    // The 60 terms of the burst and the 3 unannounced ones make 63. A single lost term would leave
    // the count short.
    EXPECT_TRUE(spinUntil([&] { return waiting.context().count<DictionaryEntry>() == 63; }));
}

TEST_F(MirrorHostilityTest, aChangeTheServerRefusesIsSetAsideAndTheRestArrives) {
    Computer first;
    Computer second;
    ASSERT_TRUE(startedAndSettled({&first, &second}));
    // The constraint makes the server refuse one kind of term for good, while the rest of a batch
    // remains acceptable.
    remote(QStringLiteral("ALTER TABLE parlo_dictionary_entry ADD CONSTRAINT no_poison CHECK "
                          "(\"term\" NOT LIKE 'poison%')"));

    // Terms from before NUL was refused can't be sent at all; one the server refuses is found
    // by halving the batch.
    for (int index = 0; index < 3; ++index) {
        // These records are made directly, since `insertDictionaryEntry` would refuse the NUL, and
        // a PostgreSQL text value can't hold one.
        first.context().insert(std::make_unique<DictionaryEntry>(QStringLiteral("nul") + QChar(0) +
                                                                 QString::number(index)));
    }
    insertDictionaryEntry(QStringLiteral("poison ivy"), first.context());
    for (int index = 0; index < 40; ++index)
        insertDictionaryEntry(QStringLiteral("good %1").arg(index), first.context());
    ASSERT_TRUE(spinUntil([&] { return second.context().count<DictionaryEntry>() == 40; }));
    EXPECT_TRUE(spinUntil([&] { return first.settled(); }));
    // The three terms with a NUL and the one starting with poison make 4. The mirror still counts
    // as settled, so a change set aside is no longer pending.
    EXPECT_EQ(first.mirror->setAsideChangeCount(), 4);

    insertDictionaryEntry(QStringLiteral("later"), first.context());
    EXPECT_TRUE(spinUntil([&] { return second.entry(QStringLiteral("later")) != nullptr; }));

    // A set-aside change goes out again once its record changes.
    updateDictionaryEntry(*first.entry(QStringLiteral("poison ivy")), QStringLiteral("ivy"),
                          first.context());
    EXPECT_TRUE(spinUntil([&] { return second.entry(QStringLiteral("ivy")) != nullptr; }));
    // The renamed term satisfies the constraint and leaves the set-aside changes, so only the
    // three with a NUL remain.
    EXPECT_EQ(first.mirror->setAsideChangeCount(), 3);
}

TEST_F(MirrorHostilityTest, aChangeTheServerCannotTakeForNowIsSentAgainNotSetAside) {
    Computer first;
    Computer second;
    ASSERT_TRUE(startedAndSettled({&first, &second}));
    remote(QStringLiteral("CREATE TABLE flaky (code text)"));
    // The trigger raises whatever error code the table holds. With the table empty, the code is
    // null and the row passes, so the test switches the failure on with an insert and off with a
    // delete.
    remote(QStringLiteral(
        "CREATE FUNCTION flaky() RETURNS trigger AS $$ DECLARE failure text; BEGIN "
        "SELECT code INTO failure FROM flaky; IF failure IS NOT NULL THEN RAISE EXCEPTION "
        "'not now' USING ERRCODE = failure; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"));
    remote(QStringLiteral("CREATE TRIGGER flaky BEFORE INSERT OR UPDATE ON "
                          "parlo_dictionary_entry FOR EACH ROW EXECUTE FUNCTION flaky()"));

    // A serialization conflict, a cancelled statement, a server shutting down.
    const QString passingFailures[] = {QStringLiteral("40001"), QStringLiteral("57014"),
                                       QStringLiteral("57P01")};
    for (const QString& code : passingFailures) {
        remote(QStringLiteral("INSERT INTO flaky VALUES ($1)"), {code});
        const QString term = QStringLiteral("after ") + code;
        insertDictionaryEntry(term, first.context());
        // The pause gives the mirror time to try and fail while the trigger still refuses. Without
        // it the row might only be sent after the failure is over.
        waitMs(300);
        EXPECT_EQ(second.entry(term), nullptr) << code.toStdString();
        remote(QStringLiteral("DELETE FROM flaky"));
        // Nothing is edited after the failure ends, so the term can arrive only because the mirror
        // sends it again by itself.
        EXPECT_TRUE(spinUntil([&] { return second.entry(term) != nullptr; })) << code.toStdString();
        EXPECT_EQ(first.mirror->setAsideChangeCount(), 0) << code.toStdString();
    }
}

TEST_F(MirrorHostilityTest, farFutureAndFarPastInstantsDoNotStopLaterEdits) {
    Computer first;
    Computer second;
    ASSERT_TRUE(startedAndSettled({&first, &second}));
    // These are the largest and smallest values of a 64-bit integer. They are used for the
    // creation date as well as for the time of the change.
    writeTerm(QStringLiteral("Future"), int64Max);
    writeTerm(QStringLiteral("Past"), int64Min);
    ASSERT_TRUE(spinUntil([&] {
        return first.terms() == QStringList{QStringLiteral("Future"), QStringLiteral("Past")} &&
               second.terms() == first.terms();
    }));
    // The stored date is held to at most a day ahead of now, where the row itself claimed the end
    // of the 64-bit range.
    EXPECT_LE(first.entry(QStringLiteral("Future"))->createdAt(),
              QDateTime::currentDateTimeUtc().addDays(1));

    // The present clock is far below the stamp this row came with. If the edit were stamped with
    // the clock alone and the later stamp won, the rename would lose to the old term for good.
    updateDictionaryEntry(*first.entry(QStringLiteral("Future")), QStringLiteral("Present"),
                          first.context());
    updateDictionaryEntry(*first.entry(QStringLiteral("Past")), QStringLiteral("Now"),
                          first.context());
    ASSERT_TRUE(spinUntil([&] {
        return second.terms() == QStringList{QStringLiteral("Now"), QStringLiteral("Present")};
    }));
    EXPECT_TRUE(spinUntil([&] { return first.settled() && second.settled(); }));
    // The database is read too, so the renames have replaced the old terms there and didn't merely
    // pass between the two computers.
    EXPECT_EQ(remote(QStringLiteral("SELECT \"term\" FROM parlo_dictionary_entry ORDER BY 1")),
              (QList<QStringList>{{QStringLiteral("Now")}, {QStringLiteral("Present")}}));
}

TEST_F(MirrorHostilityTest, aDatabaseWithMoreRowsThanATableHoldsFillsItOnlyToItsBound) {
    Computer first;
    ASSERT_TRUE(startedAndSettled({&first}));
    const int offered = StoreMirror::maxRecordsPerTable + 200;
    // A single statement creates all the rows, named term 1, term 2 and so on, and one
    // notification then announces them together.
    remote(QStringLiteral("INSERT INTO parlo_dictionary_entry (id, \"term\", \"normalizedTerm\", "
                          "\"createdAt\", \"updatedAt\", changed_at, device) SELECT "
                          "gen_random_uuid(), 'term ' || n, '', 1, 1, 1, gen_random_uuid() FROM "
                          "generate_series(1, $1::int) AS n"),
           {QString::number(offered)});
    remote(QStringLiteral("NOTIFY parlo_changes"));
    ASSERT_TRUE(spinUntil(
        [&] { return first.context().count<DictionaryEntry>() >= StoreMirror::maxRecordsPerTable; },
        60000));
    // The wait above ends as soon as the bound is reached. This pause gives surplus rows the time
    // to show up before the exact count is checked.
    waitMs(500);
    EXPECT_EQ(first.context().count<DictionaryEntry>(), StoreMirror::maxRecordsPerTable);
    EXPECT_EQ(first.mirror->status(), StoreMirror::Status::connected);

    // Room made locally is room for what the server sends next.
    first.context().remove(first.entry(QStringLiteral("term 1")));
    // The removal has to be through before the next term is written, so that the free place is
    // there when it arrives.
    ASSERT_TRUE(spinUntil([&] { return first.settled(); }));
    writeTerm(QStringLiteral("after the bound"));
    EXPECT_TRUE(spinUntil([&] { return first.entry(QStringLiteral("after the bound")); }));
}

TEST(MirrorTransportTest, aDatabaseElsewhereNeedsAVerifiedCertificateUnlessTheUserChose) {
    QTemporaryDir folder;
    const QString serviceFile = folder.filePath(QStringLiteral("pg_service.conf"));
    const QByteArray previous = qgetenv("PGSERVICEFILE");
    qputenv("PGSERVICEFILE", QFile::encodeName(serviceFile));
    // libpq also takes these settings from the environment, where they would fill in what a
    // section leaves out and change the expected modes.
    qunsetenv("PGSSLMODE");
    qunsetenv("PGHOST");
    qunsetenv("PGHOSTADDR");
    struct Case {
        const char* section;
        const char* mode;
        bool imposed;
    };
    const Case cases[] = {
        {"host=db.example.com\n", "verify-full", true},
        {"host=db.example.com\nsslmode=require\n", "require", false},
        {"hostaddr=192.0.2.7\n", "verify-full", true},
        {"host=127.0.0.1\n", "prefer", false},
        {"host=localhost,::1\n", "prefer", false},
        {"host=localhost,db.example.com\n", "verify-full", true},
        {"host=/run/postgresql\n", "prefer", false},
        {"host=127.example.net\n", "verify-full", true},
        {"host=127.0.0.1.example.net\n", "verify-full", true},
        {"host=127.44.0.9\n", "prefer", false},
        {"hostaddr=127.0.0.1\nhost=db.example.com\n", "prefer", false},
        {"hostaddr=10.0.0.1\nhost=localhost\n", "verify-full", true},
        {"host=::ffff:127.0.0.1\n", "prefer", false},
        {"host=::ffff:192.0.2.7\n", "verify-full", true},
        {"host=::1.example.net\n", "verify-full", true},
        {"host=LOCALHOST\n", "prefer", false},
        {"dbname=parlo\n", "prefer", false},
    };
    for (const Case& each : cases) {
        QFile file(serviceFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The section before the wanted one turns encryption off and names another host, so
        // reading the wrong section would show in the result.
        file.write(QByteArray("[other]\nsslmode=disable\nhost=elsewhere.example\n[parlo]\n") +
                   each.section);
        file.close();
        const PgTransportSecurity security =
            PgTransportSecurity::forService(QStringLiteral("parlo"));
        EXPECT_EQ(security.sslMode, QString::fromLatin1(each.mode)) << each.section;
        EXPECT_EQ(security.imposed, each.imposed) << each.section;
        // The mode is spelled out only when it was imposed. Otherwise the service file alone
        // decides, and the parameters just name the service.
        EXPECT_EQ(security.connectionParameters(QStringLiteral("parlo")),
                  each.imposed ? QByteArray("service=parlo sslmode=verify-full")
                               : QByteArray("service=parlo"))
            << each.section;
    }
    qputenv("PGSERVICEFILE", previous);
}

TEST(MirrorTransportTest, aVerifyingModeNamesTheRootCertificateItCannotFind) {
    QTemporaryDir home;
    const QString serviceFile = home.filePath(QStringLiteral("pg_service.conf"));
    const QString ownCertificate = home.filePath(QStringLiteral("ca.pem"));
    const QString defaultCertificate = home.filePath(QStringLiteral(".postgresql/root.crt"));
    const QByteArray previousHome = qgetenv("HOME");
    const QByteArray previousServiceFile = qgetenv("PGSERVICEFILE");
    // The default certificate is looked for below the home folder, so the test moves that into its
    // own folder and controls whether the file exists.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("PGSERVICEFILE", QFile::encodeName(serviceFile));
    qunsetenv("PGSSLMODE");
    qunsetenv("PGSSLROOTCERT");
    struct Case {
        QByteArray section;
        bool defaultExists;
        QString missing;
    };
    const QByteArray ownRoot = "sslrootcert=" + QFile::encodeName(ownCertificate) + "\n";
    // A certificate is reported only for a mode that verifies, whether written or imposed. A path
    // given in the section counts even when the default file exists, and `ca.pem` is never created
    // here. The value `system` stands for the system's own certificates, so there is no file to
    // miss.
    const Case cases[] = {
        {"host=db.example.com\n", false, defaultCertificate},
        {"host=db.example.com\n", true, {}},
        {"host=db.example.com\nsslmode=verify-ca\n", false, defaultCertificate},
        {"host=db.example.com\n" + ownRoot, true, ownCertificate},
        {"host=db.example.com\nsslrootcert=system\n", false, {}},
        {"host=db.example.com\nsslmode=require\n", false, {}},
        {"host=127.0.0.1\n", false, {}},
    };
    for (const Case& each : cases) {
        QFile file(serviceFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[parlo]\n" + each.section);
        file.close();
        // The cases share one folder, so a certificate made for an earlier case has to go first.
        QFile::remove(defaultCertificate);
        if (each.defaultExists) {
            ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral(".postgresql")));
            QFile certificate(defaultCertificate);
            // Opening the file for writing creates it empty. Its existence is all that is checked,
            // not whether it holds a certificate.
            ASSERT_TRUE(certificate.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(PgTransportSecurity::forService(QStringLiteral("parlo")).missingRootCertificate,
                  each.missing)
            << each.section.constData();
    }
    qputenv("HOME", previousHome);
    qputenv("PGSERVICEFILE", previousServiceFile);
}

} // namespace
} // namespace ParloCore::Testing
