/*
 * Installs a small made-up language pack from a local HTTP server and checks what ends up on disk,
 * both when it works and when the server, the catalog entry or the process fails. MadeUpPack
 * builds the served bodies and the matching catalog entry together; a test then changes one of the
 * two so that they disagree. The fixture points XDG_DATA_HOME at a temporary folder, serves the
 * pack and turns an install's failure into text. The last two tests work as a pair: one starts
 * this same program as a child that runs the other, and kills it halfway through a download.
 */
#include "Parlo/speech/LanguagePackInstaller.h"
#include "PackServer.h"
#include "Parlo/speech/InstalledLanguages.h"
#include "ParloCore/dictation/ServiceError.h"
#include "support/AwaitTask.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using namespace Parlo;

namespace {

QByteArray sha256(const QByteArray& data) {
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// A minimal unigram model: the header announces 3 entries and three follow. The values are base-10
// logarithms, so -0.4771 is a probability of about 1/3, and -99 is the customary value for the
// start marker, which is never predicted.
const QByteArray arpa = "\\data\\\nngram 1=3\n\n\\1-grams:\n-0.4771 </s>\n-99 <s>\n"
                        "-0.4771 hallo\n\n\\end\\\n";

// A made-up de-DE pack of the catalog's shape: plain acoustic model files, a gzipped
// dictionary, and a gzipped ARPA model split in two parts.
struct MadeUpPack {
    QHash<QString, QByteArray> bodies; // served path → content
    LanguageCatalog::Entry entry;

    explicit MadeUpPack(const QUrl& source) {
        entry.language = QStringLiteral("de-DE");
        entry.source = source;
        // Just the source's own host is allowed, which is what makes a redirect to another host
        // fail.
        entry.hosts = {source.host()};
        entry.acousticModel = QStringLiteral("acoustic");
        entry.dictionary = QStringLiteral("words.dict");
        entry.languageModel = QStringLiteral("model.arpa");
        for (const char* name : {"mdef", "means", "variances", "transition_matrices"})
            addPlain(QStringLiteral("acoustic/") + QString::fromLatin1(name), "model data");
        addGzipped(QStringLiteral("words.dict"), {gzipped("hallo HH A L O\n")});
        const QByteArray model = gzipped(arpa);
        // Part 0 holds the first 20 bytes of the archive and part 1 the rest. Neither is a
        // complete gzip file, so the installer has to join them in order before unpacking.
        addGzipped(QStringLiteral("model.arpa"), {model.left(20), model.mid(20)});
    }
    void addPlain(const QString& path, const QByteArray& body) {
        bodies.insert(path, body);
        // Size and hash are taken from the body as it is now. A test that later changes bodies
        // alone makes the server contradict the entry. The -1 is unpackedBytes, meaning that no
        // unpacked size is stated.
        entry.files.append({path, {{path, body.size(), sha256(body)}}, false, -1});
    }
    void addGzipped(const QString& name, const QList<QByteArray>& parts) {
        LanguageCatalog::File file{name, {}, true, -1};
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QString path = name + QStringLiteral(".gz.part-%1").arg(i);
            bodies.insert(path, parts[i]);
            // Size and hash describe the compressed part as it is downloaded, not the unpacked
            // file. Paths count from 0, as in words.dict.gz.part-0.
            file.pieces.append({path, parts[i].size(), sha256(parts[i])});
        }
        entry.files.append(file);
    }
    LanguageCatalog::File& file(const QString& name) {
        // The name must be one of the entry's files, because the search result is dereferenced
        // unchecked. The reference points into the entry, so changes through it reach the
        // installer.
        return *std::find_if(entry.files.begin(), entry.files.end(),
                             [&](const auto& file) { return file.name == name; });
    }
};

class LanguagePackInstallerTest : public testing::Test {
protected:
    void SetUp() override {
        // Has to be set before userDirectory() is asked, so that root_ lies inside this test's
        // temporary folder and not in the user's real data.
        qputenv("XDG_DATA_HOME", data_.path().toUtf8());
        root_ = InstalledLanguages::userDirectory();
    }
    void TearDown() override { qunsetenv("XDG_DATA_HOME"); }

    // Serves `pack` under /pack/.
    void serve(const MadeUpPack& pack) {
        // Drops the answers of an earlier pack, including redirects and cut downloads that a
        // previous case set up.
        server_.clear();
        for (auto it = pack.bodies.begin(); it != pack.bodies.end(); ++it)
            server_.set(QStringLiteral("pack/") + it.key(), {it.value(), {}, {}, false});
    }
    MadeUpPack madeUpPack() const { return MadeUpPack(server_.address(QStringLiteral("pack/"))); }

    // The description of the failure of installing `entry`, or an empty text on success.
    QString install(const LanguageCatalog::Entry& entry,
                    LanguagePackInstaller::Progress progress = {}) {
        // With true the installer accepts the test server's plain http address; without it the
        // same pack is refused, as the strict installer further down shows.
        LanguagePackInstaller installer(root_, true);
        auto task = installer.install(entry, std::move(progress));
        try {
            awaitOrThrow(task);
        } catch (const ParloCore::ServiceError& error) {
            return error.description();
        }
        return {};
    }

    QStringList rootEntries() const {
        // Hidden entries are included so that a leftover .download-* folder shows up in the
        // comparisons.
        return QDir(root_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir data_;
    QString root_;
    PackServer server_;
};

} // namespace

TEST_F(LanguagePackInstallerTest, InstallsAPackThatThenCountsAsInstalled) {
    MadeUpPack pack = madeUpPack();
    serve(pack);
    // A redirect to the same host is followed.
    server_.set(QStringLiteral("pack/acoustic/mdef"),
                {{}, {}, server_.address(QStringLiteral("moved/mdef")).toEncoded()});
    server_.set(QStringLiteral("moved/mdef"),
                {pack.bodies.value(QStringLiteral("acoustic/mdef")), {}, {}, false});
    std::vector<double> progress;

    ASSERT_EQ(install(pack.entry, [&](double fraction) { progress.push_back(fraction); }),
              QString());
    EXPECT_EQ(rootEntries(), QStringList{"de-DE"});
    EXPECT_TRUE(InstalledLanguages::list().contains(QStringLiteral("de-DE")));
    const auto installed = InstalledLanguages::find(QStringLiteral("de-DE"));
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->directory, root_ + QStringLiteral("/de-DE"));
    // The installed pack refers to a .bin file made from the ARPA text, and the text itself is
    // gone afterwards.
    EXPECT_EQ(installed->languageModel, root_ + QStringLiteral("/de-DE/model.arpa.bin"));
    EXPECT_FALSE(QFileInfo::exists(root_ + QStringLiteral("/de-DE/model.arpa")));
    QFile dictionary(installed->dictionary);
    ASSERT_TRUE(dictionary.open(QIODevice::ReadOnly));
    EXPECT_EQ(dictionary.readAll(), "hallo HH A L O\n");
    EXPECT_FALSE(QFileInfo(installed->dictionary).isExecutable());
    ASSERT_FALSE(progress.empty());
    // Equal neighbours are allowed, but progress may not go backwards, and it has to end at
    // exactly 1.0.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 1.0);

    // A second install replaces the first in place.
    EXPECT_EQ(install(pack.entry), QString());
    EXPECT_EQ(rootEntries(), QStringList{"de-DE"});
}

TEST_F(LanguagePackInstallerTest, AHostilePackServerOrCatalogEntryInstallsNothing) {
    const QString mdef = QStringLiteral("acoustic/mdef");
    const QString dictionary = QStringLiteral("words.dict");
    struct Case {
        const char* name;
        std::function<void(MadeUpPack&)> change; // of what is served or what the entry states
        std::function<void(PackServer&)> serverChange;
        // A part of the expected message, which ties each case to its own check and not to just
        // any failure.
        const char* error;
    };
    // Each case passes the checks that come before the one it aims at. In "wrong hash", for
    // example, the changed body still has 10 bytes like "model data", so the size fits and the
    // checksum has to catch it. For the stated unpacked size, the dictionary's 15 bytes exceed the
    // 3 in the entry.
    const Case cases[] = {
        {"oversized file",
         [&](MadeUpPack& pack) { pack.bodies[mdef] += QByteArray(100'000, 'x'); },
         {},
         "larger than expected"},
        {"wrong hash", [&](MadeUpPack& pack) { pack.bodies[mdef] = "model datX"; }, {}, "checksum"},
        {"missing hash in the catalog",
         [&](MadeUpPack& pack) { pack.file(mdef).pieces[0].sha256.clear(); },
         {},
         "no size or checksum"},
        {"missing size in the catalog",
         [&](MadeUpPack& pack) { pack.file(mdef).pieces[0].bytes = -1; },
         {},
         "no size or checksum"},
        {"gzip expanding beyond its bound",
         [&](MadeUpPack& pack) {
             // 64 MiB of zeros shrink to a small archive. The entry is updated to its true size
             // and hash, so the download succeeds and the limit on unpacking has to stop it.
             const QByteArray bomb = gzipped(QByteArray(64 * 1024 * 1024, '\0'));
             pack.bodies[dictionary + QStringLiteral(".gz.part-0")] = bomb;
             pack.file(dictionary).pieces[0] = {dictionary + QStringLiteral(".gz.part-0"),
                                                bomb.size(), sha256(bomb)};
         },
         {},
         "unpacks to more"},
        {"unpacked size other than stated",
         [&](MadeUpPack& pack) { pack.file(dictionary).unpackedBytes = 3; },
         {},
         "more than it should"},
        {"damaged gzip",
         [&](MadeUpPack& pack) {
             // Twelve bytes cover the 10-byte gzip header and the start of the data, without the
             // rest or the trailer. Size and hash match again, so the failure comes from
             // unpacking.
             const QByteArray damaged = gzipped("hallo HH A L O\n").left(12);
             pack.bodies[dictionary + QStringLiteral(".gz.part-0")] = damaged;
             pack.file(dictionary).pieces[0] = {dictionary + QStringLiteral(".gz.part-0"),
                                                damaged.size(), sha256(damaged)};
         },
         {},
         "damaged"},
        {"damaged language model",
         [&](MadeUpPack& pack) {
             // Valid gzip with a matching size and hash, so it downloads and unpacks; what fails
             // is reading the text as a model. The single piece replaces both parts, and the old
             // part 1 is still served but no longer listed.
             const QByteArray model = gzipped("not a model\n");
             pack.file(QStringLiteral("model.arpa")).pieces = {
                 {QStringLiteral("model.arpa.gz.part-0"), model.size(), sha256(model)}};
             pack.bodies[QStringLiteral("model.arpa.gz.part-0")] = model;
         },
         {},
         "language model of the language pack is damaged"},
        {"redirect to another host",
         {},
         [&](PackServer& server) {
             // Hosts are compared by name: localhost is not in the entry's list, although it is
             // the same machine as the test server.
             server.set(QStringLiteral("pack/") + mdef,
                        {{}, {}, "http://localhost:1/pack/acoustic/mdef"});
         },
         "elsewhere (localhost)"},
        {"interrupted download",
         {},
         [&](PackServer& server) {
             // Announces 10 bytes, sends "mode" and closes the connection.
             server.set(QStringLiteral("pack/") + mdef, {"model data", 4, {}, false});
         },
         "interrupted"},
        {"file name leaving the pack",
         [&](MadeUpPack& pack) { pack.file(mdef).name = QStringLiteral("../../escaped"); },
         {},
         "won't write"},
        {"pack missing an acoustic model file",
         [&](MadeUpPack& pack) {
             // The server still offers the file, but the entry no longer lists it, so the pack is
             // found incomplete from the entry.
             pack.entry.files.removeIf([&](const auto& f) { return f.name == mdef; });
         },
         {},
         "incomplete"},
        {"not enough free disk space",
         [&](MadeUpPack& pack) { pack.file(mdef).pieces[0].bytes = qint64(1) << 60; },
         {},
         "enough free disk space"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh pack for each case, so changes don't add up. The order matters: change alters
        // the pack before it is served, and serverChange overrides answers that serve() would
        // otherwise clear.
        MadeUpPack pack = madeUpPack();
        if (c.change)
            c.change(pack);
        serve(pack);
        if (c.serverChange)
            c.serverChange(server_);
        // The catalog entry states what the server should send.
        const QString error = install(pack.entry);
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.error))) << error.toStdString();
        EXPECT_EQ(rootEntries(), QStringList());
        EXPECT_FALSE(InstalledLanguages::list().contains(QStringLiteral("de-DE")));
        // From a download folder such as .download-x/de-DE, "../../escaped" would land in root_,
        // where the check on rootEntries() sees it. This line looks further up, outside root_.
        EXPECT_FALSE(QFileInfo::exists(data_.filePath(QStringLiteral("parlo/escaped"))));
    }
}

TEST_F(LanguagePackInstallerTest, OnlySecureAddressesOfTheCatalogsHostsAreFetched) {
    for (const char* address : {"http://packs.example.org/speech/", "ftp://packs.example.org/",
                                "file:///tmp/x/", "https://other.example.org/speech/"}) {
        SCOPED_TRACE(address);
        MadeUpPack pack(QUrl(QString::fromLatin1(address)));
        // With this list the first three addresses fail because of their scheme and the last one,
        // which is https, because of its host. The http address is refused although install()
        // passes true, so that setting does not open up plain http in general.
        pack.entry.hosts = {QStringLiteral("packs.example.org")};
        EXPECT_TRUE(install(pack.entry).contains(QStringLiteral("not secure")));
    }
    MadeUpPack pack = madeUpPack();
    serve(pack);
    LanguagePackInstaller strict(root_);
    auto task = strict.install(pack.entry);
    EXPECT_THROW(awaitOrThrow(task), ParloCore::ServiceError);
    EXPECT_EQ(rootEntries(), QStringList());
}

TEST_F(LanguagePackInstallerTest, StartingSweepsWhatAKilledInstallLeft) {
    // A separate process installs from a server that stalls mid-file and is killed there.
    MadeUpPack pack = madeUpPack();
    serve(pack);
    // Sends 4 of the 10 bytes and keeps the connection open, so the child is still downloading
    // when it is killed.
    server_.set(QStringLiteral("pack/acoustic/mdef"), {"model data", 4, {}, true});
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data_.path());
    environment.insert(QStringLiteral("PARLO_TEST_PACK_SOURCE"),
                       server_.address(QStringLiteral("pack/")).toString());
    child.setProcessEnvironment(environment);
    // Runs this same test program again, with a filter that picks the child test alone.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=LanguagePackInstallerChild.*")});
    ASSERT_TRUE(child.waitForStarted());
    const QDeadlineTimer deadline(20'000);
    const auto leftovers = [&] {
        return QDir(root_).entryList({QStringLiteral(".download-*")},
                                     QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    const QString partial = QStringLiteral("/de-DE/acoustic/mdef");
    // The server lives in this thread and answers from its event loop, so the child gets no data
    // unless events are processed here. The loop ends once there is one download folder and its
    // partial file has content, or after 20 seconds.
    while (!deadline.hasExpired() &&
           !(leftovers().size() == 1 &&
             QFileInfo(root_ + u'/' + leftovers().value(0) + partial).size() > 0))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(leftovers().size(), 1) << "the child never started downloading";
    child.kill(); // SIGKILL
    child.waitForFinished();
    // A killed process can't tidy up after itself. Checking that the folder is still there shows
    // that its removal below is the new installer's work.
    ASSERT_EQ(leftovers().size(), 1);

    QDir(root_).mkpath(QStringLiteral("fr-FR"));
    // Constructing the installer is enough for the sweep; no install is started. The fr-FR folder
    // has to survive it.
    LanguagePackInstaller starting(root_);
    EXPECT_EQ(rootEntries(), QStringList{"fr-FR"});
}

// Run only as the child of the test above: installs until it is killed.
TEST(LanguagePackInstallerChild, InstallsUntilKilled) {
    const QByteArray source = qgetenv("PARLO_TEST_PACK_SOURCE");
    // In a normal run of the suite the variable is unset and the test skips itself.
    if (source.isEmpty())
        GTEST_SKIP() << "runs only as a child process";
    // Builds the pack anew in the child. Its sizes and hashes match what the parent serves because
    // gzipped() gives the same bytes for the same input.
    MadeUpPack pack(QUrl(QString::fromUtf8(source)));
    LanguagePackInstaller installer(InstalledLanguages::userDirectory(), true);
    auto task = installer.install(pack.entry);
    EXPECT_THROW(awaitOrThrow(task), ParloCore::ServiceError);
}
