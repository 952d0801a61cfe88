#include "Parlo/speech/LanguagePackInstaller.h"
#include "Parlo/speech/InstalledLanguages.h"
#include "Parlo/speech/PackArchive.h"
#include "ParloCore/dictation/ServiceError.h"
#include "support/AwaitTask.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using namespace Parlo;

namespace {

// Answers every HTTP request with `body`; with `cutAt`, announces the whole body but closes the
// connection after that many bytes of it.
class PackServer {
public:
    PackServer() {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                answer(socket);
        });
    }
    void serve(QByteArray body, std::optional<qsizetype> cutAt = {}) {
        body_ = std::move(body);
        cutAt_ = cutAt;
    }
    QUrl address() const {
        return QUrl(
            QStringLiteral("http://127.0.0.1:%1/speech/de-DE.tar.gz").arg(server_.serverPort()));
    }

private:
    void answer(QTcpSocket* socket) {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            request_ += socket->readAll();
            if (!request_.contains("\r\n\r\n"))
                return;
            request_.clear();
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/gzip\r\nContent-Length: " +
                          QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n");
            socket->write(cutAt_ ? body_.left(*cutAt_) : body_);
            socket->disconnectFromHost();
        });
    }

    QTcpServer server_;
    QByteArray body_;
    std::optional<qsizetype> cutAt_;
    QByteArray request_;
};

const QStringList packFiles = {"acoustic/mdef",      "acoustic/means",
                               "acoustic/variances", "acoustic/transition_matrices",
                               "model.lm.bin",       "words.dict"};

class LanguagePackInstallerTest : public testing::Test {
protected:
    void SetUp() override {
        qputenv("XDG_DATA_HOME", data_.path().toUtf8());
        root_ = InstalledLanguages::userDirectory();
    }
    void TearDown() override { qunsetenv("XDG_DATA_HOME"); }

    // A de-DE pack archive made with tar; `prepare` may change the folder before it is packed,
    // `tarArguments` are added to tar's command line.
    QByteArray makeArchive(const std::function<void(const QDir&)>& prepare = {},
                           const QStringList& tarArguments = {}) {
        QTemporaryDir source;
        QDir pack(source.filePath(QStringLiteral("de-DE")));
        pack.mkpath(QStringLiteral("acoustic"));
        for (const auto& name : packFiles) {
            QFile file(pack.filePath(name));
            file.open(QIODevice::WriteOnly);
            file.write("model data");
        }
        QFile manifest(pack.filePath(QString::fromLatin1(LanguagePack::manifestName)));
        manifest.open(QIODevice::WriteOnly);
        manifest.write(R"({"language": "de-DE", "acousticModel": "acoustic",
                           "languageModel": "model.lm.bin", "dictionary": "words.dict"})");
        manifest.close();
        if (prepare)
            prepare(pack);
        const QString archive = source.filePath(QStringLiteral("pack.tar.gz"));
        QProcess::execute(QStringLiteral("tar"), QStringList{QStringLiteral("-czf"), archive,
                                                             QStringLiteral("-C"), source.path()} +
                                                     tarArguments +
                                                     QStringList{QStringLiteral("de-DE")});
        QFile file(archive);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    LanguageCatalog::Entry entry() const {
        return {QStringLiteral("de-DE"), server_.address(), {}, {}};
    }

    // The description of the failure of installing `entry`, or an empty text on success.
    QString install(const LanguageCatalog::Entry& entry,
                    LanguagePackInstaller::Progress progress = {}) {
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
        return QDir(root_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir data_;
    QString root_;
    PackServer server_;
};

} // namespace

TEST_F(LanguagePackInstallerTest, InstallsAPackThatThenCountsAsInstalled) {
    const QByteArray archive = makeArchive();
    server_.serve(archive);
    auto checked = entry();
    checked.size = archive.size();
    checked.sha256 = QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex();
    std::vector<double> progress;

    ASSERT_EQ(install(checked, [&](double fraction) { progress.push_back(fraction); }), QString());
    EXPECT_EQ(rootEntries(), QStringList{"de-DE"});
    EXPECT_TRUE(InstalledLanguages::list().contains(QStringLiteral("de-DE")));
    const auto pack = InstalledLanguages::find(QStringLiteral("de-DE"));
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->directory, root_ + QStringLiteral("/de-DE"));
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_FALSE(QFileInfo(pack->dictionary).isExecutable());

    // A second install replaces the first in place.
    EXPECT_EQ(install(entry()), QString());
    EXPECT_EQ(rootEntries(), QStringList{"de-DE"});
}

TEST_F(LanguagePackInstallerTest, AFailedDownloadLeavesNothingBehind) {
    const QByteArray good = makeArchive();
    const QByteArray missingFile =
        makeArchive([](QDir pack) { pack.remove(QStringLiteral("words.dict")); });
    const QByteArray escaping =
        makeArchive({}, {QStringLiteral("--transform=s,^de-DE/words.dict$,de-DE/../../escaped,")});
    const QByteArray withLink = makeArchive([](const QDir& pack) {
        QFile::link(QStringLiteral("/etc/passwd"), pack.filePath(QStringLiteral("link")));
    });
    const QByteArray otherSha =
        QCryptographicHash::hash("other", QCryptographicHash::Sha256).toHex();
    struct Case {
        const char* name;
        QByteArray body;
        std::optional<qsizetype> cutAt;
        std::optional<qint64> size;
        QByteArray sha256;
        const char* error;
    };
    const Case cases[] = {
        {"truncated archive", good.left(good.size() / 2), {}, {}, {}, "damaged"},
        {"pack missing a file", missingFile, {}, {}, {}, "incomplete"},
        {"checksum mismatch", good, {}, {}, otherSha, "checksum"},
        {"wrong size", good, {}, good.size() + 1, {}, "wrong size"},
        {"path escaping the pack", escaping, {}, {}, {}, "holds files"},
        {"symbolic link", withLink, {}, {}, {}, "holds files"},
        {"interrupted download", good, good.size() / 2, {}, {}, "interrupted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.serve(c.body, c.cutAt);
        auto failing = entry();
        failing.size = c.size;
        failing.sha256 = c.sha256;
        EXPECT_TRUE(install(failing).contains(QString::fromLatin1(c.error)))
            << install(failing).toStdString();
        EXPECT_EQ(rootEntries(), QStringList());
        EXPECT_FALSE(InstalledLanguages::list().contains(QStringLiteral("de-DE")));
        EXPECT_FALSE(QFileInfo::exists(data_.filePath(QStringLiteral("parlo/escaped"))));
    }
}

TEST_F(LanguagePackInstallerTest, OnlySecureAddressesAreFetched) {
    for (const char* address : {"http://packs.parlo.app/speech/de-DE.tar.gz",
                                "ftp://packs.parlo.app/speech/de-DE.tar.gz", "file:///tmp/x"}) {
        SCOPED_TRACE(address);
        EXPECT_TRUE(install({QStringLiteral("de-DE"), QUrl(QString::fromLatin1(address)), {}, {}})
                        .contains(QStringLiteral("not secure")));
    }
    server_.serve(makeArchive());
    LanguagePackInstaller strict(root_);
    auto task = strict.install(entry());
    EXPECT_THROW(awaitOrThrow(task), ParloCore::ServiceError);
    EXPECT_EQ(rootEntries(), QStringList());
}

TEST(PackArchive, AcceptsOnlyPlainEntriesUnderOneTopFolder) {
    struct Case {
        const char* name;
        QStringList names;
        QStringList details;
        bool accepted;
    };
    const QString folder = QStringLiteral("drwxr-xr-x u/g 0 2024-01-01 00:00 ");
    const QString file = QStringLiteral("-rw-r--r-- u/g 5 2024-01-01 00:00 ");
    const Case cases[] = {
        {"pack", {"de-DE/", "de-DE/a", "de-DE/b/c"}, {folder, file, file}, true},
        {"absolute path", {"/de-DE/a"}, {file}, false},
        {"dot-dot", {"de-DE/", "de-DE/../a"}, {folder, file}, false},
        {"two top folders", {"de-DE/a", "fr-FR/a"}, {file, file}, false},
        {"file at the top", {"a"}, {file}, false},
        {"device",
         {"de-DE/", "de-DE/null"},
         {folder, "crw-rw-rw- u/g 1,3 2024-01-01 00:00 "},
         false},
        {"hard link", {"de-DE/", "de-DE/b"}, {folder, "hrw-r--r-- u/g 0 2024-01-01 00:00 "}, false},
        {"listings differ", {"de-DE/"}, {folder, file}, false},
        {"empty", {}, {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PackArchive::topFolder(c.names, c.details).has_value(), c.accepted) << c.name;
}

TEST(LanguageCatalog, SupportedLanguagesComeFromTheSystemOrOverHttps) {
    ASSERT_TRUE(LanguageCatalog::find(QStringLiteral("en-US")));
    EXPECT_TRUE(LanguageCatalog::find(QStringLiteral("en-US"))->archive.isEmpty());
    for (const auto& entry : LanguageCatalog::supported())
        if (entry.language != u"en-US") {
            EXPECT_EQ(entry.archive.scheme(), QStringLiteral("https"))
                << entry.language.toStdString();
        }
}
