#include "X11KeyboardTap.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>

// Xlib after Qt: its macros (Bool, Status) break Qt headers included later.
#include "ParloCore/shortcut/HeldModifiers.h"

#include "Parlo/platform/x11/X11ErrorTrap.h"
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace Parlo {

namespace KeyModel = ParloCore::KeyModel;

X11KeyboardTap::X11KeyboardTap(QByteArray displayName, QObject* parent)
    : QObject(parent)
    , displayName_(std::move(displayName)) {}

X11KeyboardTap::~X11KeyboardTap() {
    closeConnection();
}

bool X11KeyboardTap::start(Handler handler) {
    if (!display_ && !openConnection())
        return false;
    handler_ = std::move(handler);
    updateGrabs();
    notifier_ = new QSocketNotifier(ConnectionNumber(display_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &X11KeyboardTap::readEvents);
    scheduleRead();
    return true;
}

bool X11KeyboardTap::openConnection() {
    display_ = XOpenDisplay(displayName_.isEmpty() ? nullptr : displayName_.constData());
    if (!display_)
        return false;
    int event = 0;
    int error = 0;
    // The version the client supports has to be announced before other XInput2 requests; here it
    // is 2.2.
    int xiMajor = 2;
    int xiMinor = 2;
    int xkbMajor = XkbMajorVersion;
    int xkbMinor = XkbMinorVersion;
    int xkbOpcode = 0;
    if (!XQueryExtension(display_, "XInputExtension", &xiOpcode_, &event, &error) ||
        XIQueryVersion(display_, &xiMajor, &xiMinor) != Success ||
        !XkbQueryExtension(display_, &xkbOpcode, &xkbEventBase_, &error, &xkbMajor, &xkbMinor)) {
        closeConnection();
        return false;
    }
    root_ = DefaultRootWindow(display_);

    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XIEventMask mask{XIAllMasterDevices, int(sizeof(bits)), bits};
    XISelectEvents(display_, root_, &mask, 1);
    const unsigned long keymapEvents = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
    XkbSelectEvents(display_, XkbUseCoreKbd, keymapEvents, keymapEvents);
    // Asks that a held key repeat as presses without a release between them; otherwise each repeat
    // would look like the key coming up.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(display_, True, &detectable);

    keyMap_.load(display_);
    // Keys already down at the start send no press, so the state is seeded from the server: one
    // bit per keycode, keycode 37 being bit 5 of byte 4.
    char keys[32] = {};
    XQueryKeymap(display_, keys);
    for (unsigned keycode = 0; keycode < 256; ++keycode)
        pressed_.set(keycode, keys[keycode / 8] & (1 << (keycode % 8)));
    return true;
}

void X11KeyboardTap::closeConnection() {
    delete notifier_;
    notifier_ = nullptr;
    if (display_)
        XCloseDisplay(display_); // also ends every grab of this connection
    display_ = nullptr;
    grabbedCombination_.reset();
    escape_.grabbed = false;
    return_.grabbed = false;
    actionGrabs_.clear();
    heldKey_.reset();
}

std::optional<ParloCore::KeyEvent>
X11KeyboardTap::keyEvent(KeyModel::EventType type, const ParloCore::TapEvent& event) const {
    return ParloCore::KeyEvent{type, event.keyCode, event.flags,
                               keyMap_.characters(event.nativeCode)};
}

void X11KeyboardTap::setCombination(const QString& combo) {
    combination_ = combo;
    regrab();
}

void X11KeyboardTap::setEscapeCancellable(bool cancellable) {
    escape_.wanted = cancellable;
    regrab();
}

void X11KeyboardTap::setReturnActionable(bool actionable) {
    return_.wanted = actionable;
    regrab();
}

void X11KeyboardTap::setActionCombinations(const QStringList& combos) {
    actionCombos_ = combos;
    regrab();
}

// Before start() the setters just store what is wanted; start() then grabs it through
// updateGrabs().
void X11KeyboardTap::regrab() {
    if (!display_)
        return;
    updateGrabs();
    scheduleRead();
}

// Round trips may move events into Xlib's queue, where the socket notifier cannot see them.
// Reading later also keeps the handler from being entered again from its own calls.
void X11KeyboardTap::scheduleRead() {
    QTimer::singleShot(0, this, &X11KeyboardTap::readEvents);
}

void X11KeyboardTap::readEvents() {
    while (display_ && XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        handleXEvent(event);
    }
}

void X11KeyboardTap::handleXEvent(XEvent& event) {
    if (event.type == GenericEvent && event.xcookie.extension == xiOpcode_) {
        // The event's data must be fetched before it is read and freed afterwards, so `raw` is
        // valid just within this block.
        if (XGetEventData(display_, &event.xcookie)) {
            const int evtype = event.xcookie.evtype;
            const auto* raw = static_cast<XIRawEvent*>(event.xcookie.data);
            if (evtype == XI_RawKeyPress || evtype == XI_RawKeyRelease)
                handleRawKey(evtype, unsigned(raw->detail), raw->time);
            XFreeEventData(display_, &event.xcookie);
        }
        return;
    }
    // Core key presses were not selected, so one that arrives here comes from a grab and the
    // keyboard waits for an answer. The matching core release needs no handling, as the raw
    // release reports it.
    if (event.type == KeyPress) {
        handleGrabbedPress(event.xkey.keycode, event.xkey.time);
        return;
    }
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        reloadKeymap();
        return;
    }
    // All XKB events share one event type; the kind is in xkb_type.
    if (event.type == xkbEventBase_) {
        auto& xkb = reinterpret_cast<XkbEvent&>(event);
        if (xkb.any.xkb_type == XkbMapNotify)
            XkbRefreshKeyboardMapping(&xkb.map);
        if (xkb.any.xkb_type == XkbMapNotify || xkb.any.xkb_type == XkbNewKeyboardNotify)
            reloadKeymap();
    }
}

void X11KeyboardTap::handleRawKey(int evtype, unsigned keycode, unsigned long time) {
    if (keycode >= pressed_.size())
        return;
    const bool press = evtype == XI_RawKeyPress;
    pressed_.set(keycode, press);
    if (press && isGrabbed(keycode)) {
        // When a grab of ours activated, the server sent the grabbed press right after this
        // event: that copy carries the verdict.
        if (const std::optional<unsigned long> time = takeGrabbedPress(keycode)) {
            handleGrabbedPress(keycode, *time);
            return;
        }
    }
    const KeyModel::EventType type = keyMap_.modifierFlag(keycode) ? KeyModel::flagsChanged
                                     : press                       ? KeyModel::keyDown
                                                                   : KeyModel::keyUp;
    ParloCore::TapEvent delivered = tapEvent(keycode, time);
    delivered.delivered = true; // the verdict cannot apply
    handler_(type, delivered);
    if (!press && heldKey_ && *heldKey_ == keycode)
        releaseHeldKey();
}

// The round trip of XSync brings events the server has already sent into the queue. The match is
// removed from it, so readEvents() does not handle that press again, while other events keep their
// order.
std::optional<unsigned long> X11KeyboardTap::takeGrabbedPress(unsigned keycode) {
    XSync(display_, False);
    XEvent found;
    auto matches = [](Display*, XEvent* event, XPointer arg) -> Bool {
        return event->type == KeyPress && event->xkey.keycode == *reinterpret_cast<unsigned*>(arg);
    };
    if (!XCheckIfEvent(display_, &found, matches, reinterpret_cast<XPointer>(&keycode)))
        return std::nullopt;
    return found.xkey.time;
}

void X11KeyboardTap::handleGrabbedPress(unsigned keycode, unsigned long time) {
    pressed_.set(keycode);
    const bool swallow = handler_(KeyModel::keyDown, tapEvent(keycode, time));
    if (swallow) {
        // Before the keyboard thaws, so that a repeat already queued is caught too.
        if (grabbedCombination_ && grabbedCombination_->keycode == keycode && !heldKey_)
            grabHeldKey(static_cast<unsigned char>(keycode));
        // Ending the grab thaws the keyboard and hands the keys queued meanwhile to the focused
        // window, and their raw events to this tap. Thawed under the grab, they would all come
        // here as core events until the key comes up, without raw events (the server gives a
        // grabbing client only what its grab asks for), and a modifier released quickly after
        // the key would stay down for the window and for this tap.
        XUngrabKeyboard(display_, CurrentTime);
    } else {
        XAllowEvents(display_, ReplayKeyboard, time);
    }
    XFlush(display_);
}

bool X11KeyboardTap::isGrabbed(unsigned keycode) const {
    return (grabbedCombination_ && grabbedCombination_->keycode == keycode) ||
           (escape_.grabbed && escape_.keycode == keycode) ||
           (return_.grabbed && return_.keycode == keycode) || (heldKey_ && *heldKey_ == keycode) ||
           std::any_of(actionGrabs_.begin(), actionGrabs_.end(),
                       [keycode](const X11KeyMap::Combination& grabbed) {
                           return grabbed.keycode == keycode;
                       });
}

// The old grabs are released before loading, because ungrab() takes the lock variants from the
// keymap and must use those the grabs were made with.
void X11KeyboardTap::reloadKeymap() {
    releaseGrabs();
    keyMap_.load(display_);
    updateGrabs();
    scheduleRead();
}

// A passive grab matches the modifier state exactly, so a lock that is on would defeat it; hence
// one grab per lock variant. Some variants may succeed before another is refused, so callers
// ungrab after an error.
int X11KeyboardTap::grab(unsigned char keycode, unsigned modifiers) {
    X11ErrorTrap trap(display_);
    for (const unsigned locks : keyMap_.lockVariants())
        XGrabKey(display_, keycode, modifiers | locks, root_, False, GrabModeAsync, GrabModeSync);
    return trap.sync();
}

void X11KeyboardTap::ungrab(unsigned char keycode, unsigned modifiers) {
    for (const unsigned locks : keyMap_.lockVariants())
        XUngrabKey(display_, keycode, modifiers | locks, root_);
}

bool X11KeyboardTap::grabActionKey(const ActionKey& key) {
    return grab(key.keycode, 0) == Success &&
           (!key.alsoWithControl || grab(key.keycode, ControlMask) == Success);
}

void X11KeyboardTap::ungrabActionKey(const ActionKey& key) {
    ungrab(key.keycode, 0);
    if (key.alsoWithControl)
        ungrab(key.keycode, ControlMask);
}

// A key that moved is released at its old keycode before the new one is stored. Keycode 0 stands
// for no such key: nothing is grabbed, but `wanted` stays set for a later keymap. A failed grab is
// undone and leaves `grabbed` false, so the next updateGrabs() tries again.
void X11KeyboardTap::followActionKey(ActionKey& key, unsigned char keycode) {
    if (key.grabbed && key.keycode != keycode) {
        ungrabActionKey(key);
        key.grabbed = false;
    }
    key.keycode = keycode;
    if (key.wanted == key.grabbed || !keycode)
        return;
    if (key.wanted) {
        key.grabbed = grabActionKey(key);
        if (!key.grabbed)
            ungrabActionKey(key);
    } else {
        ungrabActionKey(key);
        key.grabbed = false;
    }
}

void X11KeyboardTap::updateGrabs() {
    bool ok = true;
    const std::optional<X11KeyMap::Combination> wanted = keyMap_.combination(combination_);
    const bool same = wanted && grabbedCombination_ &&
                      wanted->keycode == grabbedCombination_->keycode &&
                      wanted->modifiers == grabbedCombination_->modifiers;
    if (!same) {
        if (grabbedCombination_)
            ungrab(grabbedCombination_->keycode, grabbedCombination_->modifiers);
        grabbedCombination_.reset();
        if (wanted) {
            if (grab(wanted->keycode, wanted->modifiers) == Success) {
                grabbedCombination_ = wanted;
            } else {
                ungrab(wanted->keycode, wanted->modifiers);
                ok = false;
            }
        }
    }
    followActionKey(escape_, keyMap_.escapeKeycode());
    followActionKey(return_, keyMap_.returnKeycode());
    followActionCombinations();
    XFlush(display_);
    setCombinationTaken(!ok);
}

void X11KeyboardTap::followActionCombinations() {
    std::vector<X11KeyMap::Combination> wanted;
    for (const QString& combo : std::as_const(actionCombos_)) {
        // A second grab of the shortcut's own keys would replace its grab, and its release end it.
        if (combo == combination_)
            continue;
        if (const std::optional<X11KeyMap::Combination> combination = keyMap_.combination(combo))
            wanted.push_back(*combination);
    }
    const auto same = [](const X11KeyMap::Combination& a, const X11KeyMap::Combination& b) {
        return a.keycode == b.keycode && a.modifiers == b.modifiers;
    };
    if (std::equal(wanted.begin(), wanted.end(), actionGrabs_.begin(), actionGrabs_.end(), same))
        return;
    releaseActionCombinations();
    for (const X11KeyMap::Combination& combination : wanted) {
        if (grab(combination.keycode, combination.modifiers) == Success)
            actionGrabs_.push_back(combination);
        else
            ungrab(combination.keycode, combination.modifiers);
    }
}

void X11KeyboardTap::releaseActionCombinations() {
    for (const X11KeyMap::Combination& combination : actionGrabs_)
        ungrab(combination.keycode, combination.modifiers);
    actionGrabs_.clear();
}

// While another client holds the combination, it is asked for again now and then: the tap
// takes it as soon as it is free.
void X11KeyboardTap::setCombinationTaken(bool taken) {
    if (taken && !regrab_) {
        regrab_ = new QTimer(this);
        regrab_->setInterval(regrabInterval);
        connect(regrab_, &QTimer::timeout, this, [this] {
            updateGrabs();
            scheduleRead();
        });
    }
    if (regrab_) {
        if (taken)
            regrab_->start();
        else
            regrab_->stop();
    }
    // Each refused retry comes through here, but listeners hear just about a change.
    if (taken == combinationTaken_)
        return;
    combinationTaken_ = taken;
    combinationTakenChanged();
}

void X11KeyboardTap::releaseGrabs() {
    releaseHeldKey();
    if (grabbedCombination_)
        ungrab(grabbedCombination_->keycode, grabbedCombination_->modifiers);
    grabbedCombination_.reset();
    releaseActionCombinations();
    for (ActionKey* key : {&escape_, &return_}) {
        if (key->grabbed)
            ungrabActionKey(*key);
        key->grabbed = false;
    }
}

// Every proper subset of the combination's modifiers, so that a repeat of the held key is
// still grabbed after some of them came up. Refused grabs only let those repeats through.
void X11KeyboardTap::grabHeldKey(unsigned char keycode) {
    heldKey_ = keycode;
    const unsigned all = grabbedCombination_->modifiers;
    // Subtracting one and masking steps down through the subsets. With Control (4) and Mod1 (8),
    // `all` is 12 and the loop grabs 8, 4 and 0, then stops; 12 itself already has the
    // combination's grab.
    for (unsigned subset = (all - 1) & all;; subset = (subset - 1) & all) {
        if (grab(keycode, subset) != Success)
            ungrab(keycode, subset);
        if (subset == 0)
            break;
    }
}

void X11KeyboardTap::releaseHeldKey() {
    if (!heldKey_)
        return;
    if (grabbedCombination_) {
        const unsigned all = grabbedCombination_->modifiers;
        // The same walk as in grabHeldKey(), so for modifiers 12 it releases 8, 4 and 0 and leaves
        // the combination's own grab in place.
        for (unsigned subset = (all - 1) & all;; subset = (subset - 1) & all) {
            ungrab(*heldKey_, subset);
            if (subset == 0)
                break;
        }
    }
    heldKey_.reset();
    XFlush(display_);
}

// The flags are rebuilt from the modifier keys that are down, not taken from the X event, which
// raw events do not fill with a usable modifier state.
ParloCore::TapEvent X11KeyboardTap::tapEvent(unsigned keycode, unsigned long time) {
    const KeyModel::KeyCode key = keyMap_.keyCode(keycode);
    ParloCore::HeldModifiers held(key);
    for (const unsigned modifier : keyMap_.modifierKeycodes())
        if (pressed_.test(modifier))
            held.add(keyMap_.modifierFlag(modifier));
    return {key, held.flags(), keycode, serverTime(time)};
}

// X server time counts milliseconds in 32 bits and wraps after 49 days.
std::chrono::nanoseconds X11KeyboardTap::serverTime(unsigned long time) {
    const auto milliseconds = std::uint32_t(time);
    // A step back by more than half the range is a wrap: from 4294967290 to 10 adds 4294967296 and
    // gives 4294967306. A small step back, such as 1000 to 990, is taken as events out of order
    // and adds nothing.
    const bool wrapped = lastServerTime_ && milliseconds < *lastServerTime_ &&
                         (*lastServerTime_ - milliseconds) > 0x80000000u;
    if (wrapped)
        serverTimeWraps_ += std::int64_t(1) << 32;
    lastServerTime_ = milliseconds;
    return std::chrono::milliseconds(serverTimeWraps_ + milliseconds);
}

} // namespace Parlo
