/*
 * Reads a pack's manifest into absolute paths and accepts the pack only when the files the
 * recogniser needs exist. The system's English model has no manifest, so its paths are fixed here,
 * but it must pass the same completeness check.
 */
#include "LanguagePack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace Parlo {

namespace {

// A manifest entry must stay inside the pack: relative, no "..".
std::optional<QString> insidePack(const QDir& pack, const QString& name) {
    // Whole components are compared, so "a/../b" is refused while "a..b" is an ordinary name.
    if (name.isEmpty() || QDir::isAbsolutePath(name) || name.split(u'/').contains(u".."))
        return std::nullopt;
    return QDir::cleanPath(pack.absoluteFilePath(name));
}

} // namespace

std::optional<LanguagePack> LanguagePack::read(const QString& directory) {
    const QDir dir(directory);
    QFile file(dir.filePath(QString::fromLatin1(manifestName)));
    // A manifest of up to 65536 bytes is read. A missing file has size 0 and fails at open().
    if (file.size() > 64 * 1024 || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Malformed JSON gives an empty object, which then fails the check for an empty language.
    const auto json = QJsonDocument::fromJson(file.readAll()).object();
    LanguagePack pack;
    pack.language = json.value(u"language").toString();
    pack.directory = dir.absolutePath();
    // A manifest without a sample rate counts as 16000.
    pack.sampleRate = json.value(u"sampleRate").toInt(16000);
    const auto acoustic = insidePack(dir, json.value(u"acousticModel").toString());
    const auto languageModel = insidePack(dir, json.value(u"languageModel").toString());
    const auto dictionary = insidePack(dir, json.value(u"dictionary").toString());
    if (pack.language.isEmpty() || !acoustic || !languageModel || !dictionary)
        return std::nullopt;
    pack.acousticModel = *acoustic;
    pack.languageModel = *languageModel;
    pack.dictionary = *dictionary;
    if (!pack.isComplete())
        return std::nullopt;
    return pack;
}

std::optional<LanguagePack> LanguagePack::systemEnglish() {
    const QString root = QStringLiteral("/usr/share/pocketsphinx/model/en-us");
    LanguagePack pack{QStringLiteral("en-US"),
                      root,
                      16000,
                      root + QStringLiteral("/en-us"),
                      root + "/en-us.lm.bin",
                      root + "/cmudict-en-us.dict"};
    if (!pack.isComplete())
        return std::nullopt;
    return pack;
}

// The acoustic model is a folder, so four files inside it are checked by name; the language model
// and dictionary are single files. Any sample rate other than 16000 makes the pack incomplete.
bool LanguagePack::isComplete() const {
    const QDir acoustic(acousticModel);
    for (const auto* name : {"mdef", "means", "variances", "transition_matrices"})
        if (!QFileInfo(acoustic.filePath(QString::fromLatin1(name))).isFile())
            return false;
    return sampleRate == 16000 && QFileInfo(languageModel).isFile() &&
           QFileInfo(dictionary).isFile();
}

} // namespace Parlo
