#pragma once

#include "Parlo/platform/typer/KeyTyper.h"
#include "ParloCore/dictation/Clock.h"
#include "RemoteDesktopSession.h"
#include "SavedClipboard.h"

#include "ClipboardOffer.h"
#include <QDBusConnection>

#include <QPointer>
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
// The clipboard is borrowed only while it is Parlo's: the user's clipboard is saved before the
// first paste (a clipboard that cannot be saved is not borrowed, and typing stops there); Ctrl+V
// goes only while Parlo's own text still holds the clipboard, and the saved clipboard comes back
// only then, so a copy the user made meanwhile is neither pasted nor overwritten. The clipboard
// changes again once the pasting application has read the text, or after `readPatience`.
//
// The portal's session is asked for at the first typing and kept for the run (the desktop asks
// the user once per session); a refused or closed session makes the typing fail, and the next
// typing asks again. The portal tells nothing of other keyboards: held modifiers are what
// `HeldTest` reads (XWayland's keyboard state), and `otherKeyPresses` is unknown. Main thread
// only; needs a QGuiApplication.
class RemoteDesktopTyper final : public KeyTyper {
public:
    // Whether a keysym has a key on the current layout.
    using LayoutTest = std::function<bool(unsigned long keysym)>;
    // Reads the current layout; called once per typing.
    using LayoutReader = std::function<LayoutTest()>;
    // Whether a modifier key is down now, as far as the session lets Parlo see.
    using HeldTest = std::function<bool()>;

    // The pasting application reads the clipboard some time after the keys reached it: the
    // clipboard changes again once it has, or after this long.
    static constexpr std::chrono::milliseconds readPatience{2000};
    // A toolkit that reads the clipboard asynchronously (GTK) inserts the text a moment after it
    // read it, and keys sent meanwhile overtake the paste: the next keys wait this long.
    static constexpr std::chrono::milliseconds insertPause{40};
    // The desktop offers the pasted text to applications only after it has asked the clipboard
    // for its formats: a paste waits until it did, or this long at most.
    static constexpr std::chrono::milliseconds takeUpPatience{300};
    // Until the typer knows how often the desktop reads each new clipboard's text as it takes
    // it up, the first paste waits until no read came for this long.
    static constexpr std::chrono::milliseconds copyPatience{50};
    static constexpr std::chrono::milliseconds takeUpPoll{5};

    RemoteDesktopTyper(const QDBusConnection& bus, LayoutReader layout, ParloCore::Clock& clock,
                       HeldTest modifierHeld = {});

    void setTerminalTarget(bool terminal) override { terminal_ = terminal; }
    void setPasteCheck(PasteCheck check) override { pasteCheck_ = std::move(check); }
    // Starts the portal session on first use; throws ServiceError when the user refuses it.
    QCoro::Task<> prepare(QString text) override;
    // Throws TypingStopped before a paste that must not go: the paste check says so, the user's
    // clipboard could not be saved, or another program took the clipboard.
    QCoro::Task<> typeChunk(QString chunk) override;
    QCoro::Task<> pressBackspace(int count) override;
    // Puts the user's clipboard back when the typing borrowed it and it is still Parlo's.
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
    // Pastes `text` after `typed`, the part of the chunk that went out before it.
    QCoro::Task<> paste(QString text, QString typed);
    // Puts `text` on the clipboard and waits until the desktop has taken it up.
    QCoro::Task<> offer(QString text);
    // Waits for the reads the desktop makes of a new offer of its own accord; `waited` is the
    // time the offer has already waited for the desktop.
    QCoro::Task<> awaitDesktopReads(std::chrono::milliseconds waited);
    void sendPasteKeys();
    // Waits until the pasting application has read the offer `readsBefore` times and more;
    // whether it did.
    QCoro::Task<bool> offerRead(int readsBefore);
    // Whether the last offer still holds the clipboard.
    bool offerHolds() const;

    RemoteDesktopSession session_;
    LayoutReader readLayout_;
    LayoutTest onLayout_;
    ParloCore::Clock& clock_;
    HeldTest modifierHeld_;
    PasteCheck pasteCheck_;
    bool terminal_ = false;
    std::optional<SavedClipboard> saved_;
    QPointer<ClipboardOffer> offer_;
    // How often the desktop reads the text of each new clipboard as it takes it up, as mutter's
    // clipboard keeper does: learnt from the offers, kept for the typer's life.
    std::optional<int> desktopReads_;
};

} // namespace Parlo
