/*
 * Names come from ICU, with the tag itself as the fallback, and the sort looks each name up once
 * before any comparison, so sorting costs one ICU lookup per tag.
 */
#include "LanguageDisplayName.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace ParloCore {

QString languageDisplayName(const QString& identifier) {
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray tag = identifier.toUtf8();
    const icu::Locale locale =
        icu::Locale::forLanguageTag(icu::StringPiece(tag.constData(), tag.size()), status);
    if (U_FAILURE(status) || locale.isBogus())
        return identifier;
    icu::UnicodeString name;
    locale.getDisplayName(icu::Locale::getDefault(), name);
    if (name.isBogus() || name.isEmpty())
        return identifier;
    // The length is passed because an ICU buffer need not end in a null character.
    return QString(reinterpret_cast<const QChar*>(name.getBuffer()), name.length());
}

QStringList sortedByDisplayName(QStringList identifiers) {
    struct Named {
        std::u32string name;
        QString identifier;
    };
    std::vector<Named> named;
    named.reserve(identifiers.size());
    for (QString& identifier : identifiers) {
        // Comparing QStrings goes by UTF-16 units, which would put characters above U+FFFF before
        // U+E000 to U+FFFF; UCS-4 gives true scalar order.
        const QList<uint> scalars = languageDisplayName(identifier).toUcs4();
        named.push_back({std::u32string(scalars.begin(), scalars.end()), std::move(identifier)});
    }
    // Stable, so tags with equal names keep their order.
    std::stable_sort(named.begin(), named.end(),
                     [](const Named& a, const Named& b) { return a.name < b.name; });
    QStringList sorted;
    sorted.reserve(qsizetype(named.size()));
    for (Named& entry : named)
        sorted.append(std::move(entry.identifier));
    return sorted;
}

} // namespace ParloCore
