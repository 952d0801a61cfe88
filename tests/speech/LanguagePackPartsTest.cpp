/*
 * Checks the pieces a language pack install relies on, each without a download: unpacking a gzip
 * archive within a size limit, putting a finished pack folder in the place of an older one, and
 * the contents of the built-in catalog. The first two work on real files in temporary folders,
 * through the two small file helpers; the third reads the catalog and touches no files.
 */
#include "PackServer.h"
#include "Parlo/speech/LanguageCatalog.h"
#include "Parlo/speech/PackArchive.h"
#include "Parlo/speech/PackPlacement.h"
#include "ParloCore/dictation/ServiceError.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Parlo;

namespace {

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    // A failed ASSERT leaves this helper but not the calling test, which carries on and fails at
    // its own checks.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // The marker keeps a missing file apart from an empty one and shows up in the failure message.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(PackArchive, UnpacksWithinItsBoundOnly) {
    const QByteArray text = "hallo HH A L O\n";
    struct Case {
        const char* name;
        QByteArray archive;
        qint64 limit;
        qint64 expected;
        QByteArray unpacked; // empty: refused
    };
    // An expected size of -1 means none is stated. Concatenated gzip members count as one file, so
    // two copies of the 15-byte text give 30 bytes. A stated size of 16 is refused for the same
    // text. Chopping 4 bytes removes just the length field at the end of the trailer: the data is
    // complete, yet the archive is refused.
    const Case cases[] = {
        {"one member", gzipped(text), 1000, -1, text},
        {"two members", gzipped(text) + gzipped(text), 1000, -1, text + text},
        {"stated size", gzipped(text), 1000, text.size(), text},
        {"other than the stated size", gzipped(text), 1000, text.size() + 1, {}},
        {"past the limit", gzipped(QByteArray(100'000, '\0')), 50'000, -1, {}},
        {"truncated", gzipped(text).chopped(4), 1000, -1, {}},
        {"trailing garbage", gzipped(text) + "garbage", 1000, -1, {}},
        {"not gzip", text, 1000, -1, {}},
        {"empty", {}, 1000, -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        writeFile(folder.filePath(QStringLiteral("in.gz")), c.archive);
        const QString out = folder.filePath(QStringLiteral("out"));
        const PackArchive archive(folder.filePath(QStringLiteral("in.gz")));
        if (c.unpacked.isEmpty()) {
            EXPECT_THROW(archive.unpackTo(out, c.limit, c.expected), ParloCore::ServiceError);
            // A refused archive may leave a partial file, but not one larger than the limit. This
            // also holds if nothing was written, as the size of a missing file is 0.
            EXPECT_LE(QFileInfo(out).size(), c.limit);
        } else {
            archive.unpackTo(out, c.limit, c.expected);
            EXPECT_EQ(readFile(out), c.unpacked);
        }
    }
}

TEST(PackPlacement, ReplacesAPackWithOrWithoutRenameat2) {
    // Four runs: both ways of moving the folder, each with and without an older pack in place. The
    // result has to be the same.
    for (const auto method : {PackPlacement::Method::Automatic, PackPlacement::Method::PlainRename})
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "plain rename " << (method != PackPlacement::Method::Automatic)
                         << ", existing " << existing);
            QTemporaryDir root;
            const QDir dir(root.path());
            dir.mkpath(QStringLiteral(".download-x/de-DE"));
            writeFile(root.filePath(QStringLiteral(".download-x/de-DE/file")), "new");
            if (existing) {
                dir.mkpath(QStringLiteral("de-DE"));
                writeFile(root.filePath(QStringLiteral("de-DE/file")), "old");
                // A file that the new pack lacks. It would survive if the folders were merged
                // instead of replaced.
                writeFile(root.filePath(QStringLiteral("de-DE/only-old")), "old");
            }
            PackPlacement::replace(root.filePath(QStringLiteral(".download-x/de-DE")),
                                   root.filePath(QStringLiteral("de-DE")), method);
            EXPECT_EQ(readFile(root.filePath(QStringLiteral("de-DE/file"))), "new");
            EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("de-DE/only-old"))));
            // The download folder's parent stays, and no further folder, such as a set-aside old
            // pack, may remain beside the two. What .download-x holds afterwards is not checked.
            EXPECT_EQ(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      (QStringList{".download-x", "de-DE"}));
        }
}

TEST(LanguageCatalog, EveryDownloadIsStatedAndComesFromGitHubsContentHost) {
    QStringList languages;
    for (const auto& entry : LanguageCatalog::supported())
        languages << entry.language;
    // Order counts too, so adding a language to the catalog means changing this list.
    EXPECT_EQ(languages, (QStringList{"ca-ES", "de-DE", "el-GR", "en-US", "es-ES", "fr-FR", "hi-IN",
                                      "it-IT", "pt-BR", "ru-RU", "zh-CN"}));
    ASSERT_TRUE(LanguageCatalog::find(QStringLiteral("en-US")));
    // English has no download source, which is why the loop below skips entries with an empty one.
    EXPECT_TRUE(LanguageCatalog::find(QStringLiteral("en-US"))->source.isEmpty());

    // 32 bytes as lower-case hex digits, the form that toHex() produces.
    const QRegularExpression sha256(QStringLiteral("^[0-9a-f]{64}$"));
    for (const auto& entry : LanguageCatalog::supported()) {
        if (entry.source.isEmpty())
            continue;
        SCOPED_TRACE(entry.language.toStdString());
        EXPECT_EQ(entry.source.scheme(), QStringLiteral("https"));
        EXPECT_EQ(entry.source.host(), QStringLiteral("raw.githubusercontent.com"));
        EXPECT_EQ(entry.hosts, QStringList{"raw.githubusercontent.com"});
        QStringList names;
        for (const auto& file : entry.files) {
            names << file.name;
            for (const auto& piece : file.pieces) {
                // The installer refuses a piece without a size or checksum, so a gap in the
                // catalog would make that language impossible to install.
                EXPECT_GT(piece.bytes, 0) << piece.path.toStdString();
                EXPECT_TRUE(sha256.match(QString::fromLatin1(piece.sha256)).hasMatch())
                    << piece.path.toStdString();
            }
        }
        // Acoustic model files are listed with their folder, as in acoustic/mdef in the made-up
        // pack, so the folder is put in front before the lookup.
        for (const char* required : {"mdef", "means", "variances", "transition_matrices"})
            EXPECT_TRUE(names.contains(entry.acousticModel + u'/' + QString::fromLatin1(required)));
        EXPECT_TRUE(names.contains(entry.dictionary));
        EXPECT_TRUE(names.contains(entry.languageModel));
    }
}
