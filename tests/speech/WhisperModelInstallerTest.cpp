/*
 * Installs small made-up models from a local test server into a temporary folder and checks what
 * is left there, then checks the built-in catalog without downloading. The made-up entry is
 * derived from the same bytes the server hands out, so a case fails the install by altering one
 * side. The fixture turns a failed install into its error text, which lets success and failure
 * share one helper. The server's answer has to be set before the install starts.
 */
#include "Parlo/speech/WhisperModelInstaller.h"
#include "PackServer.h"
#include "ParloCore/dictation/ServiceError.h"
#include "support/AwaitTask.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Parlo;

namespace {

const QByteArray modelBody = "lmgg" + QByteArray(4096, 'w');

// Size and hash are computed from modelBody, so the entry fits an unaltered download: 4 + 4096 =
// 4100 bytes and the hex SHA-256 of exactly those.
WhisperModelCatalog::Model madeUpModel() {
    return {QStringLiteral("tiny.en"), QStringLiteral("tiny"), QStringLiteral("ggml-tiny.en.bin"),
            modelBody.size(),
            QCryptographicHash::hash(modelBody, QCryptographicHash::Sha256).toHex()};
}

class WhisperModelInstallerTest : public testing::Test {
protected:
    // The allowed hosts hold just the loopback address and no redirect domains, so a redirect to
    // localhost counts as leading elsewhere. The last value is true here; the catalog test passes
    // false and expects plain http to be refused.
    WhisperModelInstaller installer() {
        return WhisperModelInstaller(root_.path(), server_.address(QStringLiteral("models/")),
                                     {{QStringLiteral("127.0.0.1")}, {}, true});
    }

    // The failure's description, or an empty text on success; `during` runs once the download
    // has started.
    QString install(WhisperModelInstaller& target, const WhisperModelCatalog::Model& model,
                    std::function<void(WhisperModelInstaller&)> during = {}) {
        auto task = target.install(model, [&](double fraction) { progress_.push_back(fraction); });
        // The timer fires from the event loop that runs while the task is awaited. Its lambda
        // refers to this call's arguments, so a case with `during` needs a download that is still
        // running after 200 ms.
        if (during)
            QTimer::singleShot(200, [&] { during(target); });
        try {
            awaitOrThrow(task);
        } catch (const ParloCore::ServiceError& error) {
            return error.description();
        }
        return {};
    }

    // Hidden files and folders are listed too, so a partial download left under another name would
    // show up.
    QStringList rootEntries() const {
        return QDir(root_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir root_;
    PackServer server_;
    std::vector<double> progress_;
};

} // namespace

TEST_F(WhisperModelInstallerTest, DownloadsAModelWholeAndRemovesIt) {
    server_.set(QStringLiteral("models/ggml-tiny.en.bin"), {modelBody, {}, {}, false});
    WhisperModelInstaller models = installer();
    const auto model = madeUpModel();
    EXPECT_FALSE(models.isInstalled(model));

    ASSERT_EQ(install(models, model), QString());
    EXPECT_TRUE(models.isInstalled(model));
    EXPECT_EQ(rootEntries(), QStringList{"ggml-tiny.en.bin"});
    QFile file(models.pathOf(model));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), modelBody);
    // back() needs a non-empty list, hence an assertion that ends the test. Equal neighbouring
    // fractions still count as sorted.
    ASSERT_FALSE(progress_.empty());
    EXPECT_TRUE(std::is_sorted(progress_.begin(), progress_.end()));
    EXPECT_EQ(progress_.back(), 1.0);

    models.remove(model);
    EXPECT_FALSE(models.isInstalled(model));
    EXPECT_EQ(rootEntries(), QStringList());
}

TEST_F(WhisperModelInstallerTest, AModelThatIsNotExactlyTheOneListedLeavesNothing) {
    const QString path = QStringLiteral("models/ggml-tiny.en.bin");
    // `change` alters the entry before the install, `during` acts on the running one, and `error`
    // is a part of the expected message. The wrong hash swaps one byte and keeps the length of
    // 4100, so a size check can't catch it first. The full disk case asks for 2^60 bytes, far more
    // than a disk has free.
    const struct {
        const char* name;
        PackServer::Answer answer;
        std::function<void(WhisperModelCatalog::Model&)> change;
        std::function<void(WhisperModelInstaller&)> during;
        const char* error;
    } cases[] = {
        {"wrong hash",
         {QByteArray(modelBody).replace(5, 1, "x"), {}, {}, false},
         {},
         {},
         "checksum is wrong"},
        {"shorter than listed", {modelBody.left(100), {}, {}, false}, {}, {}, "wrong size"},
        {"longer than listed", {modelBody + "more", {}, {}, false}, {}, {}, "larger than expected"},
        {"cut off", {modelBody, 100, {}, false}, {}, {}, "interrupted"},
        {"redirected to another host",
         {{}, {}, "http://localhost:1/models/x", false},
         {},
         {},
         "elsewhere (localhost)"},
        {"cancelled",
         {modelBody, 100, {}, true},
         {},
         [](WhisperModelInstaller& models) { models.cancel(); },
         "cancelled"},
        {"full disk",
         {modelBody, {}, {}, false},
         [](WhisperModelCatalog::Model& model) { model.bytes = qint64(1) << 60; },
         {},
         "enough free disk space"},
        {"a name that leaves the folder",
         {modelBody, {}, {}, false},
         [](WhisperModelCatalog::Model& model) { model.file = QStringLiteral("../escaped"); },
         {},
         "can't be downloaded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.clear();
        server_.set(path, c.answer);
        WhisperModelInstaller models = installer();
        auto model = madeUpModel();
        if (c.change)
            c.change(model);
        const QString error = install(models, model, c.during);
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.error))) << error.toStdString();
        // Asks about the unaltered entry, since `change` may have given `model` another size or
        // file name.
        EXPECT_FALSE(models.isInstalled(madeUpModel()));
        EXPECT_EQ(rootEntries(), QStringList());
        // This path lies beside the folder, where rootEntries() can't see it.
        EXPECT_FALSE(QFile::exists(QDir(root_.path()).filePath(QStringLiteral("../escaped"))));
    }
}

// The catalog compiled into Parlo: https from huggingface.co, a redirect only to its own
// domains, every model with a size and a SHA-256.
TEST(WhisperModelCatalog, PinsItsHostAndEveryFile) {
    EXPECT_EQ(WhisperModelCatalog::source().scheme(), QStringLiteral("https"));
    EXPECT_EQ(WhisperModelCatalog::source().host(), WhisperModelCatalog::host());
    const CheckedDownload::Hosts hosts{
        {WhisperModelCatalog::host()}, WhisperModelCatalog::redirectDomains(), false};
    EXPECT_TRUE(hosts.allow(QUrl(QStringLiteral("https://cas-bridge.xethub.hf.co/x"))));
    EXPECT_TRUE(hosts.allow(QUrl(QStringLiteral("https://cdn-lfs.huggingface.co/x"))));
    EXPECT_FALSE(hosts.allow(QUrl(QStringLiteral("http://cdn-lfs.huggingface.co/x"))));
    // A domain has to match at a dot: this host merely ends in the same letters as hf.co, and the
    // next one merely begins with them.
    EXPECT_FALSE(hosts.allow(QUrl(QStringLiteral("https://evilhf.co/x"))));
    EXPECT_FALSE(hosts.allow(QUrl(QStringLiteral("https://hf.co.example.com/x"))));
    const QStringList names = {"tiny.en", "base.en", "small.en", "large-v3-turbo-q5_0"};
    for (const QString& name : names) {
        const auto model = WhisperModelCatalog::find(name);
        ASSERT_TRUE(model) << name.toStdString();
        EXPECT_GT(model->bytes, 30'000'000);
        // 64 hex digits stand for the 32 bytes of a SHA-256, the form madeUpModel() builds with
        // toHex().
        EXPECT_EQ(model->sha256.size(), 64);
        EXPECT_EQ(model->file, QStringLiteral("ggml-") + name + QStringLiteral(".bin"));
    }
}
