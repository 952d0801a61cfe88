/*
 * Stores four texts and announces changes through one shared signal, so a listener can't tell from
 * it which text changed. Setting an equal text emits nothing.
 */
#include "KeyboardTapStatus.h"

namespace Parlo {

KeyboardTapStatus::KeyboardTapStatus(QString label, QObject* parent)
    : QObject(parent)
    , label_(std::move(label)) {}

void KeyboardTapStatus::setLabel(const QString& label) {
    if (label_ == label)
        return;
    // Stored before the signal, so that listeners reading it back get the new text.
    label_ = label;
    emit changed();
}

void KeyboardTapStatus::setAdvice(const QString& advice) {
    if (advice_ == advice)
        return;
    advice_ = advice;
    emit changed();
}

void KeyboardTapStatus::setTyping(const QString& typing) {
    if (typing_ == typing)
        return;
    typing_ = typing;
    emit changed();
}

void KeyboardTapStatus::setUndoHint(const QString& hint) {
    if (undoHint_ == hint)
        return;
    undoHint_ = hint;
    emit changed();
}

} // namespace Parlo
