/*
 * Looks for language packs under the data folders and falls back to the system's English model.
 * The listing goes through find(), so a language is listed only if it can also be opened.
 */
#include "InstalledLanguages.h"

#include <QDir>
#include <QStandardPaths>

namespace Parlo {

namespace {

QStringList packRoots() {
    QStringList roots;
    for (const auto& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        roots << data + QStringLiteral("/parlo/speech");
    return roots;
}

// The name becomes one path component, so anything that would lead to another folder is refused.
bool isPlainFolderName(const QString& language) {
    return !language.isEmpty() && !language.contains(u'/') && language != u"." && language != u"..";
}

} // namespace

QString InstalledLanguages::userDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/parlo/speech");
}

std::optional<LanguagePack> InstalledLanguages::find(const QString& language) {
    if (!isPlainFolderName(language))
        return std::nullopt;
    // The first match wins, and the user's own folder comes first in the standard locations. A
    // pack whose manifest states another language than its folder name is passed over.
    for (const auto& root : packRoots())
        if (auto pack = LanguagePack::read(root + u'/' + language);
            pack && pack->language == language)
            return pack;
    if (language == u"en-US")
        return LanguagePack::systemEnglish();
    return std::nullopt;
}

QStringList InstalledLanguages::list() {
    QStringList languages;
    for (const auto& root : packRoots())
        for (const auto& name : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (find(name))
                languages << name;
    if (LanguagePack::systemEnglish())
        languages << QStringLiteral("en-US");
    languages.sort();
    languages.removeDuplicates();
    return languages;
}

} // namespace Parlo
