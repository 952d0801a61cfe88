#include "KeystrokeInserter.h"

#include "Parlo/platform/FocusInspector.h"
#include "Parlo/platform/KeyTyper.h"
#include "Parlo/platform/Permissions.h"
#include "Parlo/platform/TypingChunks.h"
#include "ParloCore/dictation/ServiceError.h"

namespace Parlo {

using ParloCore::InsertionBlock;

KeystrokeInserter::KeystrokeInserter(Permissions& permissions, FocusInspector& focus,
                                     KeyTyper& typer, ParloCore::Clock& clock)
    : permissions_(permissions)
    , focus_(focus)
    , typer_(typer)
    , clock_(clock) {}

std::optional<InsertionBlock> KeystrokeInserter::currentBlock() {
    if (!permissions_.isAccessibilityTrusted())
        return InsertionBlock::accessibilityMissing;
    if (permissions_.isSecureInputActive())
        return InsertionBlock::secureField;
    const auto element = focus_.focusedElement();
    if (!element)
        return InsertionBlock::noFocusedField;
    if (element->isPasswordField())
        return InsertionBlock::secureField;
    if (element->acceptsText())
        return std::nullopt;
    return InsertionBlock::noFocusedField;
}

QCoro::Task<> KeystrokeInserter::insert(QString text) {
    last_.reset();
    const auto element = focus_.focusedElement();
    // Keystrokes sent while another client holds the keyboard would go to that client.
    if (permissions_.probeSecureInput())
        throw ParloCore::ServiceError(
            QStringLiteral("A password prompt or the lock screen has the keyboard."));
    co_await typer_.prepare(text);
    for (const auto& chunk : TypingChunks::split(text))
        co_await typer_.typeChunk(chunk);
    co_await clock_.sleep(settleWait);
    Record record{text, element, std::nullopt, permissions_.frontmostProcessId()};
    if (element)
        record.caret = focus_.caretOf(element->id);
    last_ = std::move(record);
}

QCoro::Task<bool> KeystrokeInserter::undoLastInsertion() {
    if (!last_)
        co_return false;
    const Record record = std::move(*last_);
    last_.reset();
    permissions_.probeSecureInput();
    if (currentBlock())
        co_return false;
    if (permissions_.frontmostProcessId() != record.pid)
        co_return false;
    if (record.caret && !caretUnchanged(record))
        co_return false;
    co_await typer_.prepare(QString());
    co_await typer_.pressBackspace(int(TypingChunks::characterCount(record.text)));
    co_return true;
}

bool KeystrokeInserter::caretUnchanged(const Record& record) {
    const auto now = focus_.focusedElement();
    if (!now || !record.element || now->id != record.element->id)
        return false;
    return now->caret && *now->caret == *record.caret;
}

} // namespace Parlo
