#include "TypingDesk.h"

#include "bench/BenchError.h"
#include "bench/BenchWait.h"

#include "Parlo/platform/x11/WindowPing.h"

#include <QTimer>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace ParloTyping {

namespace {

template <typename T> struct Outcome {
    bool done = false;
    std::exception_ptr error;
    T value{};
};

struct Nothing {};

template <typename T> auto runToEnd(QCoro::Task<T> task) {
    using Value = std::conditional_t<std::is_void_v<T>, Nothing, T>;
    auto out = std::make_shared<Outcome<Value>>();
    if constexpr (std::is_void_v<T>) {
        [](QCoro::Task<> inner, std::shared_ptr<Outcome<Nothing>> result) -> QCoro::Task<> {
            try {
                co_await std::move(inner);
            } catch (...) {
                result->error = std::current_exception();
            }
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

void TypingDesk::focus(const QString& field) {
    target->focus(field);
    const QString role = field == QLatin1String("line")       ? QStringLiteral("text")
                         : field == QLatin1String("area")     ? QStringLiteral("text")
                         : field == QLatin1String("password") ? QStringLiteral("password text")
                                                              : QStringLiteral("push button");
    // The line and the area share a role: tell them apart by the object path.
    const auto isField = [&](const Parlo::FocusedElement& element) {
        if (element.role != role)
            return false;
        if (paths_.contains(field))
            return paths_.value(field) == element.id.path;
        for (auto it = paths_.cbegin(); it != paths_.cend(); ++it)
            if (it.value() == element.id.path)
                return false;
        return true;
    };
    ParloBench::waitUntil(
        [&] {
            const auto element = focusInspector->focusedElement();
            return element && isField(*element);
        },
        5000, QStringLiteral("AT-SPI to report %1 focused").arg(field));
    paths_.insert(field, focusInspector->focusedElement()->id.path);
}

void TypingDesk::clear(const QString& field) {
    target->setText(field, QString());
    focus(field);
}

void TypingDesk::insert(const QString& text) {
    runToEnd(inserter->insert(text));
}

ParloCore::InsertionResult TypingDesk::typeWhile(const QString& text, int afterMs,
                                                 std::function<void()> meanwhile) {
    QTimer::singleShot(afterMs, std::move(meanwhile));
    return runToEnd(inserter->insert(text));
}

bool TypingDesk::undo() {
    return runToEnd(inserter->undoLastInsertion());
}

bool TypingDesk::pingActiveWindow() {
    Parlo::WindowPing ping(*display, clock);
    return runToEnd(ping.roundTrip());
}

QString TypingDesk::waitForText(const QString& field, const QString& expected, int timeoutMs) {
    QString text;
    try {
        ParloBench::waitUntil(
            [&] {
                text = target->field(field).text;
                return text == expected;
            },
            timeoutMs, QStringLiteral("the text in %1").arg(field));
    } catch (const ParloBench::BenchError&) {
    }
    return text;
}

bool TypingDesk::capsLocked() const {
    XkbStateRec state{};
    XkbGetState(display->get(), XkbUseCoreKbd, &state);
    return state.locked_mods & LockMask;
}

bool TypingDesk::keyDown(const QString& keysymName) const {
    char keys[32] = {};
    XQueryKeymap(display->get(), keys);
    const auto code =
        XKeysymToKeycode(display->get(), XStringToKeysym(keysymName.toLatin1().constData()));
    return code && (keys[code / 8] & (1 << (code % 8)));
}

} // namespace ParloTyping
