/*
 * Fetches another program's clipboard through the X selection protocol, as a chain of coroutines.
 * `ForeignClipboard::read` asks a `Requestor` for the list of targets, lets `wanted` filter and
 * order it, then fetches the targets one after another. Each fetch goes through `convert`, which
 * waits in `next` for the owner's answer and collects it with `take`, or with `incremental` when
 * the owner sends it in parts. One deadline covers the whole read, while the byte budget shrinks
 * with each format stored. Requests must not overlap, because they share `property_` and one event
 * queue.
 */
#include "ForeignClipboard.h"

#include "Parlo/platform/x11/X11ErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <climits>

namespace Parlo {

namespace {

const QString plainText = QStringLiteral("text/plain");
const QString utf8String = QStringLiteral("UTF8_STRING");
// Measured as sent, at 4 bytes per atom: room for 16384 targets.
constexpr qint64 maxTargetsBytes = 64 * 1024;

// Sort key for usefulness, lowest first: "text/plain;charset=utf-8" gives 0, "text/html" 1,
// "image/png" 2 and "application/json" 3.
int rank(const QString& format) {
    if (format.startsWith(plainText) || format == utf8String)
        return 0;
    if (format.startsWith(QStringLiteral("text/")))
        return 1;
    if (format.startsWith(QStringLiteral("image/")))
        return 2;
    return 3;
}

// One X connection with a hidden window that receives the owner's answers.
class Requestor {
public:
    // When the connection fails, the window and atoms stay unset, so callers must check
    // `connected` before using anything else.
    Requestor(ParloCore::Clock& clock, std::chrono::nanoseconds deadline)
        : clock_(clock)
        , deadline_(deadline)
        , display_(XOpenDisplay(nullptr)) {
        if (!display_)
            return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        // Parts of an INCR transfer are announced by property changes, which arrive only if
        // selected here. SelectionNotify needs no mask.
        XSelectInput(display_, window_, PropertyChangeMask);
        clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
        targets_ = XInternAtom(display_, "TARGETS", False);
        incr_ = XInternAtom(display_, "INCR", False);
    }
    ~Requestor() {
        // Closing the connection also destroys the window, along with any property an owner left
        // on it.
        if (display_)
            XCloseDisplay(display_);
    }
    // A copy would close the same connection a second time.
    Requestor(const Requestor&) = delete;
    Requestor& operator=(const Requestor&) = delete;

    bool connected() const { return display_ != nullptr; }
    Window owner() { return XGetSelectionOwner(display_, clipboard_); }
    bool timeLeft() const { return clock_.monotonic() < deadline_; }

    QCoro::Task<std::optional<QStringList>> targets() {
        const auto answer = co_await convert(targets_, maxTargetsBytes);
        // Atoms come as 32-bit items; the cast below would misread any other format.
        if (!answer || answer->format != 32)
            co_return std::nullopt;
        const auto* atoms = reinterpret_cast<const long*>(answer->bytes.constData());
        // The byte count becomes a count of atoms: with 8-byte longs, 24 bytes are 3 atoms.
        std::vector<Atom> list(atoms, atoms + answer->bytes.size() / qsizetype(sizeof(long)));
        co_return names(list);
    }

    // The contents in `target`, if they fit in `budget` bytes.
    QCoro::Task<std::optional<QByteArray>> contents(QString target, qint64 budget) {
        const QByteArray name = target.toUtf8();
        const auto answer =
            co_await convert(XInternAtom(display_, name.constData(), False), budget);
        // Only byte data is passed on. Items of 16 or 32 bits are refused, and the format ends up
        // in `leftOut`.
        if (!answer || answer->format != 8)
            co_return std::nullopt;
        co_return answer->bytes;
    }

private:
    struct Answer {
        int format = 0;
        QByteArray bytes;
    };

    QStringList names(std::vector<Atom> atoms) {
        QStringList result;
        if (atoms.empty())
            return result;
        std::vector<char*> texts(atoms.size(), nullptr);
        {
            // The owner chose these numbers: any of them may name no atom.
            X11ErrorTrap trap(display_);
            if (!XGetAtomNames(display_, atoms.data(), int(atoms.size()), texts.data()))
                texts.assign(atoms.size(), nullptr);
            trap.sync();
        }
        for (char* text : texts) {
            if (!text)
                continue;
            result.append(QString::fromLatin1(text));
            XFree(text);
        }
        return result;
    }

    QCoro::Task<std::optional<Answer>> convert(Atom target, qint64 budget) {
        // A property of its own for each request: an owner whose answer was given up on may
        // still write to the last one.
        const QByteArray name = "PARLO_SAVED_CLIPBOARD_" + QByteArray::number(requests_++);
        property_ = XInternAtom(display_, name.constData(), False);
        XConvertSelection(display_, clipboard_, target, property_, window_, CurrentTime);
        XFlush(display_);
        XEvent event;
        const auto isAnswer = [this](const XEvent& candidate) {
            return candidate.type == SelectionNotify && candidate.xselection.requestor == window_ &&
                   (candidate.xselection.property == None ||
                    candidate.xselection.property == property_);
        };
        // Nothing came before the deadline, or the owner refused the conversion by naming no
        // property: both give no answer.
        const bool answered = co_await next(event, isAnswer);
        if (!answered || event.xselection.property == None)
            co_return std::nullopt;
        auto first = take(budget);
        // Any type but INCR means the property already held the whole contents. For INCR, `take`
        // has just deleted the property, which tells the owner to start sending.
        if (!first || first->type != incr_)
            co_return first ? std::optional<Answer>(Answer{first->format, first->bytes})
                            : std::nullopt;
        // The owner says first how much it will send at least.
        if (first->bytes.size() < qsizetype(sizeof(long)) ||
            *reinterpret_cast<const long*>(first->bytes.constData()) > budget)
            co_return std::nullopt;
        co_return co_await incremental(budget);
    }

    // Unlike `Answer`, this keeps the property's type, which is how `convert` recognises an INCR
    // transfer.
    struct Part {
        Atom type = None;
        int format = 0;
        QByteArray bytes;
    };

    // Reads and deletes the property, unless it holds more than `budget` bytes.
    std::optional<Part> take(qint64 budget) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // Asking for zero length transfers no data but reports the full size in `after`, so
        // oversized contents are turned down before they are fetched.
        if (XGetWindowProperty(display_, window_, property_, 0, 0, False, AnyPropertyType, &type,
                               &format, &count, &after, &data) != Success)
            return std::nullopt;
        if (data)
            XFree(data);
        if (qint64(after) > budget || type == None) {
            XDeleteProperty(display_, window_, property_);
            XFlush(display_);
            return std::nullopt;
        }
        data = nullptr;
        // The length counts 4-byte units, rounded up: 10 bytes need (10 + 3) / 4 = 3. Reading to
        // the end with deletion on removes the property, and in an INCR transfer that asks the
        // owner for the next part.
        if (XGetWindowProperty(display_, window_, property_, 0, long((after + 3) / 4), True,
                               AnyPropertyType, &type, &format, &count, &after, &data) != Success)
            return std::nullopt;
        Part part{type, format, {}};
        // Xlib hands 32-bit items over as longs.
        const qsizetype itemSize = format == 32 ? qsizetype(sizeof(long)) : format / 8;
        if (data) {
            part.bytes =
                QByteArray(reinterpret_cast<const char*>(data), qsizetype(count) * itemSize);
            XFree(data);
        }
        XFlush(display_);
        return part;
    }

    QCoro::Task<std::optional<Answer>> incremental(qint64 budget) {
        Answer answer{8, {}};
        for (;;) {
            XEvent event;
            const auto isPart = [this](const XEvent& candidate) {
                // Deleting the property in `take` raises PropertyNotify too, so the state must be
                // checked to tell a new part from our own deletion.
                return candidate.type == PropertyNotify && candidate.xproperty.atom == property_ &&
                       candidate.xproperty.state == PropertyNewValue;
            };
            const bool arrived = co_await next(event, isPart);
            if (!arrived)
                co_return std::nullopt;
            // Each part is held to what is left of the budget: with 100 bytes allowed and 60
            // received, a part of 41 ends the transfer without a result.
            const auto part = take(budget - answer.bytes.size());
            if (!part)
                co_return std::nullopt;
            // A part of zero length is the owner's sign that the transfer is complete.
            if (part->bytes.isEmpty())
                co_return answer;
            answer.format = part->format;
            answer.bytes += part->bytes;
        }
    }

    // Hands over the first event that matches and drops those before it. The deadline is looked at
    // only once the queue is empty, so an answer that has already arrived still counts when time
    // is up.
    template <typename Match> QCoro::Task<bool> next(XEvent& event, Match match) {
        for (;;) {
            while (XPending(display_)) {
                XNextEvent(display_, &event);
                if (match(event))
                    co_return true;
            }
            if (!timeLeft())
                co_return false;
            co_await clock_.sleep(ForeignClipboard::poll);
        }
    }

    ParloCore::Clock& clock_;
    // A point on the monotonic clock, shared by all requests of this object.
    std::chrono::nanoseconds deadline_;
    Display* display_;
    Window window_ = None;
    Atom clipboard_ = None;
    Atom targets_ = None;
    Atom incr_ = None;
    // The property of the current request; `take` and the event filters refer to it, so it changes
    // only in `convert`.
    Atom property_ = None;
    int requests_ = 0;
};

} // namespace

QStringList ForeignClipboard::wanted(const QStringList& targets) {
    QStringList formats;
    for (const QString& target : targets) {
        // MIME types contain a slash, X's own targets do not. The limit applies in the owner's
        // order, before sorting.
        if (target.contains(u'/') && !formats.contains(target) && formats.size() < maxFormats)
            formats.append(target);
    }
    const bool text = std::any_of(formats.begin(), formats.end(),
                                  [](const QString& format) { return rank(format) == 0; });
    if (!text && targets.contains(utf8String))
        formats.append(utf8String);
    // From TARGETS, text/html, UTF8_STRING and image/png this makes UTF8_STRING, text/html,
    // image/png. A stable sort keeps the owner's order among equals.
    std::stable_sort(formats.begin(), formats.end(),
                     [](const QString& a, const QString& b) { return rank(a) < rank(b); });
    return formats;
}

QCoro::Task<ForeignClipboard::Contents> ForeignClipboard::read(ParloCore::Clock& clock,
                                                               std::chrono::milliseconds timeLimit,
                                                               qint64 byteLimit) {
    Contents contents;
    Requestor requestor(clock, clock.monotonic() + timeLimit);
    if (!requestor.connected())
        co_return contents;
    // Noted before the first request, for comparison with the owner at the end.
    const Window owner = requestor.owner();
    if (owner == None) {
        // An unowned clipboard counts as read successfully, which sets it apart from one whose
        // owner did not answer.
        contents.read = true;
        contents.empty = true;
        co_return contents;
    }
    const std::optional<QStringList> targets = co_await requestor.targets();
    if (!targets)
        co_return contents;
    qint64 used = 0;
    for (const QString& target : wanted(*targets)) {
        const QString format = target == utf8String ? plainText : target;
        std::optional<QByteArray> bytes;
        // Once time is up the loop still runs on, so that the remaining formats are listed as left
        // out.
        if (requestor.timeLeft())
            bytes = co_await requestor.contents(target, byteLimit - used);
        // One format that fails does not end the read: with 300 bytes left, a 400-byte image is
        // skipped and a 200-byte format after it still fits.
        if (!bytes) {
            contents.leftOut.append(format);
            continue;
        }
        used += bytes->size();
        contents.formats.emplace_back(format, *bytes);
    }
    // A copy made meanwhile is the clipboard now, and what was read is no longer it.
    contents.read = requestor.owner() == owner;
    co_return contents;
}

} // namespace Parlo
