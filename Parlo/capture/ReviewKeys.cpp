/*
 * Keeps one fixed table of actions and combinations, from which the combination list, the lookup
 * back to an action and the labels are derived, so a key changed in the table changes in all
 * three.
 */
#include "ReviewKeys.h"

#include "ParloCore/shortcut/ComboDisplayName.h"

namespace Parlo::ReviewKeys {

const QList<Key>& all() {
    static const QList<Key> keys{
        {QStringLiteral("edit"), QStringLiteral("⌥ E")},
        {QStringLiteral("copy"), QStringLiteral("⌥ C")},
        {QStringLiteral("retry"), QStringLiteral("⌥ R")},
        {QStringLiteral("concise"), QStringLiteral("⌥ 1")},
        {QStringLiteral("polished"), QStringLiteral("⌥ 2")},
        {QStringLiteral("literal"), QStringLiteral("⌥ 3")},
    };
    return keys;
}

QStringList combos() {
    QStringList combos;
    for (const Key& key : all())
        combos.append(key.combo);
    return combos;
}

// The match is exact, space included: "⌥ E" gives "edit", while "⌥E" gives none.
std::optional<QString> actionFor(const QString& combo) {
    for (const Key& key : all())
        if (key.combo == combo)
            return key.action;
    return std::nullopt;
}

QVariantMap labels() {
    // Return and Esc are not in the table, so their labels are added here.
    QVariantMap labels{{QStringLiteral("insert"), QStringLiteral("Return")},
                       {QStringLiteral("dismiss"), QStringLiteral("Esc")}};
    for (const Key& key : all())
        labels.insert(key.action, ParloCore::comboDisplayName(key.combo));
    return labels;
}

} // namespace Parlo::ReviewKeys
