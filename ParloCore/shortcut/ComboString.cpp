/*
 * Builds the stored string of a key event and checks whether a given string has that form.
 * Building and checking walk the same modifier table, so its order defines the order of the
 * symbols in a combination.
 */
#include "ComboString.h"

#include <algorithm>

namespace ParloCore {

namespace {

struct ModifierSymbol {
    KeyModel::Flags flag;
    char16_t symbol;
};

// The row order is part of the stored format: after a reordering, stored strings with several
// modifiers would no longer validate or equal newly built ones.
constexpr ModifierSymbol modifierSymbols[] = {
    {KeyModel::controlFlag, u'\u2303'},
    {KeyModel::optionFlag, u'\u2325'},
    {KeyModel::shiftFlag, u'\u21E7'},
    {KeyModel::commandFlag, u'\u2318'},
};

} // namespace

std::optional<QString> comboString(const KeyEvent& event) {
    // Shift alone does not make a combination: Shift with K gives none, while Control, Shift and K
    // give "⌃ ⇧ K".
    if ((event.flags & KeyModel::controlOptionCommand) == 0)
        return std::nullopt;
    QString combo;
    for (const ModifierSymbol& modifier : modifierSymbols) {
        if (event.flags & modifier.flag) {
            combo.append(QChar(modifier.symbol));
            combo.append(u' ');
        }
    }
    combo.append(keyName(event));
    return combo;
}

bool isValidComboString(const QString& combo) {
    if (combo == fnCombo)
        return true;
    qsizetype position = 0;
    bool hasTrigger = false;
    for (const ModifierSymbol& modifier : modifierSymbols) {
        // A symbol out of order is not consumed and stays in the key part, where its space is
        // rejected: "⌥ ⌃ K" leaves "⌃ K". The bound on `position + 1` keeps both reads inside the
        // string.
        if (position + 1 < combo.size() && combo[position] == QChar(modifier.symbol) &&
            combo[position + 1] == u' ') {
            position += 2;
            hasTrigger = hasTrigger || (modifier.flag & KeyModel::controlOptionCommand) != 0;
        }
    }
    const QStringView key = QStringView(combo).mid(position);
    if (!hasTrigger || key.isEmpty() || key.size() > maxKeyNameLength)
        return false;
    return std::none_of(key.begin(), key.end(), [](QChar character) {
        return character.isSpace() || character.category() == QChar::Other_Control ||
               character.category() == QChar::Other_Format;
    });
}

QString keyName(const KeyEvent& event) {
    // These keys are named by code because their characters would be white space or control
    // characters, which cannot be part of a valid combination.
    switch (event.keyCode) {
    case KeyModel::Key::returnKey:
        return QStringLiteral("Return");
    case KeyModel::Key::tab:
        return QStringLiteral("Tab");
    case KeyModel::Key::space:
        return QStringLiteral("Space");
    case KeyModel::Key::deleteKey:
        return QStringLiteral("Delete");
    default:
        break;
    }
    if (!event.charactersIgnoringModifiers || event.charactersIgnoringModifiers->isEmpty())
        return QStringLiteral("?");
    // QString::toUpper applies the full, locale-independent Unicode mapping (ß → SS).
    return event.charactersIgnoringModifiers->toUpper();
}

} // namespace ParloCore
