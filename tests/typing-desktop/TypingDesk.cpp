/*
 * Runs the real inserter against the bench's applications and gives tests blocking calls for its
 * asynchronous work. The constructor starts the desktop and then builds the inserter's parts on
 * top of it. A test typically prepares a field, types through the inserter and reads the field
 * back from the target. Waiting keeps the event loop running, which the inserter's coroutines and
 * the timed callbacks depend on.
 */
#include "TypingDesk.h"

#include "bench/BenchError.h"
#include "bench/BenchWait.h"

#include "Parlo/platform/x11/WindowPing.h"

#include <QElapsedTimer>
#include <QTimer>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace ParloTyping {

namespace {

// Where a finished coroutine leaves its result for the waiting caller. T must be default
// constructible, because the value exists before the task has produced one.
template <typename T> struct Outcome {
    bool done = false;
    std::exception_ptr error;
    T value{};
};

// Stands in for the result of a task that returns void, as a struct cannot have a void member.
struct Nothing {};

// Blocks until the task ends, then returns its value or rethrows its exception in the caller. A
// second coroutine awaits the task and records how it ended.
template <typename T> auto runToEnd(QCoro::Task<T> task) {
    using Value = std::conditional_t<std::is_void_v<T>, Nothing, T>;
    // Shared with the coroutine: if the wait below times out and throws, a task that ends later
    // still writes to live storage.
    auto out = std::make_shared<Outcome<Value>>();
    if constexpr (std::is_void_v<T>) {
        // Task and result are passed as parameters, which are moved or copied into the coroutine's
        // frame. Captures would stay in the lambda object, which is gone at the end of this
        // statement while the coroutine may still be suspended.
        [](QCoro::Task<> inner, std::shared_ptr<Outcome<Nothing>> result) -> QCoro::Task<> {
            try {
                co_await std::move(inner);
            } catch (...) {
                result->error = std::current_exception();
            }
            // Set last, and after a failure too, so that the waiting side never sees an incomplete
            // result and does not sit out the timeout after an exception.
            result->done = true;
        }(std::move(task), out);
    } else {
        [](QCoro::Task<T> inner, std::shared_ptr<Outcome<T>> result) -> QCoro::Task<> {
            try {
                result->value = co_await std::move(inner);
            } catch (...) {
                result->error = std::current_exception();
            }
            result->done = true;
        }(std::move(task), out);
    }
    ParloBench::waitUntil([&] { return out->done; }, 30000, QStringLiteral("the inserter"));
    if (out->error)
        std::rethrow_exception(out->error);
    return out->value;
}

} // namespace

TypingDesk::TypingDesk() {
    // The bench must run and its environment must be applied before the X display is opened and
    // the other parts are built on it.
    bench.start();
    bench.applyToThisProcess();
    target = std::make_unique<ParloBench::BenchTarget>(bench);
    display = std::make_unique<Parlo::X11Display>();
    permissions = std::make_unique<Parlo::X11Permissions>(*display);
    focusInspector = std::make_unique<Parlo::AtspiFocusInspector>();
    frontmost = std::make_unique<Parlo::X11FrontmostApplication>(*display);
    typer = std::make_unique<Parlo::XTestTyper>(*display, clock);
    inserter = std::make_unique<Parlo::KeystrokeInserter>(*permissions, *focusInspector, *frontmost,
                                                          *typer, clock);
}

// Members go in reverse order of declaration: the targets first started on demand, then the
// inserter before the parts it refers to, and the bench last.
TypingDesk::~TypingDesk() = default;

ParloBench::BenchTarget& TypingDesk::targetOf(ParloBench::TargetKind kind) {
    if (kind == ParloBench::TargetKind::qt)
        return *target;
    // Creates an empty slot at the first use of a kind. A reference returned earlier dangles once
    // a closed target has been replaced here.
    auto& slot = others_[kind];
    // A target that closed (a terminal that took a key as its end) starts afresh.
    if (slot && !slot->isRunning())
        slot.reset();
    if (!slot)
        slot = std::make_unique<ParloBench::BenchTarget>(bench, kind);
    return *slot;
}

void TypingDesk::focus(ParloBench::BenchTarget& where, const QString& field) {
    // The application may take itself for active before the window manager has moved the
    // keyboard to it, and openbox may pass over a request made while a window was still being
    // mapped, which takes long on a busy machine: ask again now and then.
    const QString window = where.windowId();
    const auto isActive = [&] {
        return bench.run({QStringLiteral("xdotool"), QStringLiteral("getactivewindow")})
                   .standardOutput.trimmed() == window.toLatin1();
    };
    QElapsedTimer sinceAsked;
    bool focused = false;
    ParloBench::waitUntil(
        [&] {
            // Both are required: the target accepted the request, and the window manager names its
            // window as the active one.
            if (focused && isActive())
                return true;
            // The timer is invalid in the first round, so the target is asked at once and then at
            // most once a second. The window manager is asked only from the second request on.
            if (!sinceAsked.isValid() || sinceAsked.elapsed() >= 1000) {
                if (sinceAsked.isValid())
                    bench.run(
                        {QStringLiteral("xdotool"), QStringLiteral("windowactivate"), window});
                sinceAsked.start();
                try {
                    where.focus(field);
                    focused = true;
                } catch (const ParloBench::BenchError&) {
                    // Asked again at the next round.
                }
            }
            return false;
        },
        25000, QStringLiteral("the window manager to activate %1").arg(where.name()));
    if (!where.isAccessible())
        return;
    const auto matchesRole = [&](const Parlo::FocusedElement& element) {
        if (field == QLatin1String("password"))
            return element.isPasswordField();
        if (field == QLatin1String("button"))
            return element.role == QLatin1String("push button");
        return element.editable && !element.isPasswordField();
    };
    // Fields of one kind share a role, and the tree may still report the field focused before:
    // tell them apart by the objects seen so far.
    const QString key = where.name() + QLatin1Char('/') + field;
    // A field seen before must show its recorded object; a new one must show an object that no
    // other field has. When "area" is focused for the first time after "line", the tree may still
    // report the line: its id is already recorded, so the wait goes on.
    const auto isField = [&](const Parlo::FocusedElement& element) {
        if (!matchesRole(element))
            return false;
        if (ids_.contains(key))
            return ids_.value(key) == element.id;
        return !ids_.values().contains(element.id);
    };
    ParloBench::waitUntil(
        [&] {
            const auto element = focusInspector->focusedElement();
            return element && isField(*element);
        },
        10000, QStringLiteral("AT-SPI to report %1 focused").arg(key));
    ids_.insert(key, focusInspector->focusedElement()->id);
}

void TypingDesk::prepare(ParloBench::BenchTarget& where, const QString& field,
                         const QString& text) {
    where.setText(field, text);
    where.setCaret(field, int(text.size()));
    focus(where, field);
}

void TypingDesk::insert(const QString& text) {
    runToEnd(inserter->insert(text));
}

ParloCore::InsertionResult TypingDesk::typeWhile(const QString& text, int afterMs,
                                                 std::function<void()> meanwhile) {
    // Armed before the typing starts and fired by the event loop that runs during the wait. If the
    // typing ends sooner, the callback is still pending and runs in a later wait, so it must not
    // refer to locals of the caller.
    QTimer::singleShot(afterMs, std::move(meanwhile));
    return runToEnd(inserter->insert(text));
}

// Every outcome other than `removed` counts as false; an exception from the inserter passes
// through.
bool TypingDesk::undo() {
    return runToEnd(inserter->undoLastInsertion()) == ParloCore::UndoOutcome::removed;
}

bool TypingDesk::pingActiveWindow() {
    Parlo::WindowPing ping(*display, clock);
    return runToEnd(ping.roundTrip());
}

QString TypingDesk::waitForText(ParloBench::BenchTarget& where, const QString& field,
                                const QString& expected, int timeoutMs) {
    QString text;
    try {
        ParloBench::waitUntil(
            [&] {
                text = where.field(field).text;
                return text == expected;
            },
            timeoutMs, QStringLiteral("the text in %1").arg(field));
    } catch (const ParloBench::BenchError&) {
    }
    // After a timeout this is the text of the last poll, so the caller's comparison shows what the
    // field held.
    return text;
}

QString TypingDesk::steadyText(ParloBench::BenchTarget& where, const QString& field, int quietMs) {
    QString text = where.field(field).text;
    QElapsedTimer quiet;
    quiet.start();
    // Each change starts the quiet period anew: with 500 ms, a change seen after 480 ms puts the
    // return at about 980 ms at the earliest.
    while (quiet.elapsed() < quietMs) {
        ParloBench::pause(20);
        const QString now = where.field(field).text;
        if (now != text) {
            text = now;
            quiet.restart();
        }
    }
    return text;
}

bool TypingDesk::capsLocked() const {
    XkbStateRec state{};
    XkbGetState(display->get(), XkbUseCoreKbd, &state);
    return state.locked_mods & LockMask;
}

bool TypingDesk::keyDown(const QString& keysymName) const {
    // One bit for each of the 256 possible keycodes: code 37 is bit 5 of byte 4.
    char keys[32] = {};
    XQueryKeymap(display->get(), keys);
    const auto code =
        XKeysymToKeycode(display->get(), XStringToKeysym(keysymName.toLatin1().constData()));
    // Code 0 means that the name is unknown or no key carries the keysym; it counts as not
    // pressed.
    return code && (keys[code / 8] & (1 << (code % 8)));
}

} // namespace ParloTyping
