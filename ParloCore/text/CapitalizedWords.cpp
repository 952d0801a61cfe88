/*
 * Walks the text once, with a flag that says whether the previous character ended a word:
 * "user_name" gives "User_Name".
 */
#include "CapitalizedWords.h"

namespace ParloCore {

QString capitalizedWords(const QString& text) {
    QString result;
    result.reserve(text.size());
    bool startsWord = true;
    for (const QChar character : text) {
        result.append(startsWord ? character.toUpper() : character.toLower());
        startsWord = !character.isLetterOrNumber();
    }
    return result;
}

} // namespace ParloCore
