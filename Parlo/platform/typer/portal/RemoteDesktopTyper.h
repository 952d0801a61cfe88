#pragma once

#include "Parlo/platform/typer/KeyTyper.h"
#include "ParloCore/dictation/Clock.h"
#include "RemoteDesktopSession.h"
#include "SavedClipboard.h"

#include <QDBusConnection>
#include <chrono>
#include <functional>
#include <optional>

namespace Parlo {

// Types through the desktop's RemoteDesktop portal (GNOME, KDE): characters of the current
// keyboard layout as keysyms, the rest through the clipboard. The desktop drops keysyms its layout
// lacks, so each run of characters the layout has no key for is put on the clipboard and pasted
// with Ctrl+V (Ctrl+Shift+V in a terminal); the user's clipboard comes back when the typing
// finishes. Upper case needs no Shift from here: the compositor finds the key and level of each
// keysym and sets the modifiers that level needs.
//
// The portal's session is asked for at the first typing and kept for the run (the desktop asks
// the user once per session); a refused or closed session makes the typing fail, and the next
// typing asks again. The portal tells nothing of other keyboards: `modifierHeld` is always false
// and `otherKeyPresses` unknown. Main thread only; needs a QGuiApplication.
class RemoteDesktopTyper final : public KeyTyper {
public:
    // Whether a keysym has a key on the current layout.
    using LayoutTest = std::function<bool(unsigned long keysym)>;
    // Reads the current layout; called once per typing.
    using LayoutReader = std::function<LayoutTest()>;

    // The pasting application reads the clipboard after the keys reached it: the clipboard is
    // changed again only this long after a paste.
    static constexpr std::chrono::milliseconds pasteSettle{250};
    // The desktop offers the pasted text to applications only after it has asked the clipboard
    // for its formats: a paste waits until it did, or this long at most.
    static constexpr std::chrono::milliseconds takeUpPatience{300};
    static constexpr std::chrono::milliseconds takeUpPoll{5};

    RemoteDesktopTyper(const QDBusConnection& bus, LayoutReader layout, ParloCore::Clock& clock);

    void setTerminalTarget(bool terminal) override { terminal_ = terminal; }
    // Starts the portal session on first use; throws ServiceError when the user refuses it.
    QCoro::Task<> prepare(QString text) override;
    QCoro::Task<> typeChunk(QString chunk) override;
    QCoro::Task<> pressBackspace(int count) override;
    // Puts the user's clipboard back when the typing borrowed it.
    void finish() override;
    bool modifierHeld() override;
    // Waits for the portal to have handled every key: false, since only the portal is known to
    // have them.
    QCoro::Task<bool> catchUp() override;
    std::optional<quint64> otherKeyPresses() override;

    RemoteDesktopSession& session() { return session_; }

private:
    // The keysym that types `character` (one grapheme cluster) by a key of the layout; none when
    // it must be pasted.
    std::optional<unsigned long> keysymOnLayout(const QString& character) const;
    void tap(unsigned long keysym);
    QCoro::Task<> paste(QString text);
    // Puts `text` on the clipboard and waits until the desktop has taken it up.
    QCoro::Task<> offer(QString text);

    RemoteDesktopSession session_;
    LayoutReader readLayout_;
    LayoutTest onLayout_;
    ParloCore::Clock& clock_;
    bool terminal_ = false;
    std::optional<SavedClipboard> saved_;
};

} // namespace Parlo
