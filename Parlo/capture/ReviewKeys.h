#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace Parlo {

// The keys of the review card's actions that work while the user's application keeps the
// focus: combination strings the keyboard tap withholds while the card shows. Return (insert)
// and Escape (dismiss) come through the tap's own keys.
namespace ReviewKeys {

struct Key {
    QString action; // what the card's `runAction` takes
    QString combo;
};

const QList<Key>& all();
QStringList combos();
std::optional<QString> actionFor(const QString& combo);
// Every action of the card, Return and Escape included, with the key as the user reads it.
QVariantMap labels();

} // namespace ReviewKeys

} // namespace Parlo
