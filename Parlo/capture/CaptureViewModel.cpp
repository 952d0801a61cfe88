/*
 * Presents the dictation controller to the capture panel's QML: values go out as strings, lists
 * and maps, and user actions go back to the controller unchanged. Controller signals are passed on
 * under the view model's own signals, in most cases after the cached service answers have been
 * brought up to date. Those answers, whether a rewrite is available and what blocks insertion, are
 * kept here so that servicesChanged is emitted only when one of them differs.
 */
#include "CaptureViewModel.h"

#include "DiffRichText.h"
#include "ParloCore/text/WordDiff.h"
#include "ReviewKeys.h"

#include <QMetaEnum>

namespace Parlo {

namespace {

// Gives the enumerator's own name, so Kind::preview becomes "preview". Renaming an enumerator
// therefore changes the string QML sees. A value without a name gives an empty string.
template <typename Enum> QString caseName(Enum value) {
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(static_cast<int>(value)));
}

} // namespace

CaptureViewModel::CaptureViewModel(ParloCore::DictationController& controller,
                                   std::function<void()> grantAccessibility, QObject* parent)
    : QObject(parent)
    , controller_(controller)
    , grantAccessibility_(std::move(grantAccessibility))
    , availability_(controller.rewriteAvailability())
    , block_(controller.insertionBlock()) {
    using Controller = ParloCore::DictationController;
    // Levels are passed on directly, without refreshServices, so a level update does not ask about
    // insertion and rewriting again.
    connect(&controller, &Controller::levelsChanged, this, &CaptureViewModel::levelsChanged);
    // Refreshes before emitting, so a handler of the forwarded signal already reads current
    // service answers. If they changed, servicesChanged comes out first.
    const auto forward = [this, &controller](auto source, auto target) {
        connect(&controller, source, this, [this, target] {
            refreshServices();
            emit(this->*target)();
        });
    };
    forward(&Controller::stateChanged, &CaptureViewModel::stateChanged);
    forward(&Controller::presetChanged, &CaptureViewModel::presetChanged);
    forward(&Controller::rewriteChanged, &CaptureViewModel::rewriteChanged);
    forward(&Controller::editedChanged, &CaptureViewModel::editedChanged);
    forward(&Controller::insertedAutomaticallyChanged,
            &CaptureViewModel::insertedAutomaticallyChanged);
    forward(&Controller::insertionErrorChanged, &CaptureViewModel::insertionErrorChanged);
    forward(&Controller::shownTextChanged, &CaptureViewModel::shownTextChanged);
    forward(&Controller::insertionNoteChanged, &CaptureViewModel::insertionNoteChanged);
    forward(&Controller::instantTextUsedChanged, &CaptureViewModel::instantTextUsedChanged);
}

QString CaptureViewModel::kind() const {
    return caseName(controller_.state().kind);
}

QList<qreal> CaptureViewModel::levels() const {
    QList<qreal> levels;
    levels.reserve(controller_.levels().size());
    for (const float level : controller_.levels())
        levels.append(level);
    return levels;
}

QString CaptureViewModel::rewriteKind() const {
    return caseName(controller_.rewrite().kind);
}

QString CaptureViewModel::insertionBlock() const {
    // An empty string means that nothing blocks insertion.
    if (!block_)
        return {};
    // The names are written out by hand, and a value without a case would come out empty, which
    // reads as no block. A new InsertionBlock needs its own case.
    switch (*block_) {
    case ParloCore::InsertionBlock::accessibilityMissing:
        return QStringLiteral("accessibilityMissing");
    case ParloCore::InsertionBlock::secureField:
        return QStringLiteral("secureField");
    case ParloCore::InsertionBlock::noFocusedField:
        return QStringLiteral("noFocusedField");
    }
    return {};
}

void CaptureViewModel::press() {
    controller_.press();
}

void CaptureViewModel::release() {
    controller_.release();
}

void CaptureViewModel::cancelCapture() {
    controller_.cancelCapture();
}

void CaptureViewModel::dismiss() {
    controller_.dismiss();
}

void CaptureViewModel::insert() {
    controller_.insert();
}

void CaptureViewModel::copy() {
    controller_.copy();
}

void CaptureViewModel::choosePreset(const QString& key) {
    controller_.choosePreset(key);
}

void CaptureViewModel::retryRewrite() {
    controller_.retryRewrite();
}

void CaptureViewModel::edit(const QString& text) {
    controller_.edit(text);
}

void CaptureViewModel::undo() {
    controller_.undo();
}

// An unchanged hint emits nothing, so the keyboard status may report the same one repeatedly.
void CaptureViewModel::setUndoHint(const QString& hint) {
    if (undoHint_ == hint)
        return;
    undoHint_ = hint;
    emit undoHintChanged();
}

void CaptureViewModel::grantAccessibility() {
    // The callback may be empty; the request then does nothing.
    if (grantAccessibility_)
        grantAccessibility_();
}

// The empty map keeps the card from naming keys that the tap cannot see.
QVariantMap CaptureViewModel::reviewKeys() const {
    return reviewKeysAvailable_ ? ReviewKeys::labels() : QVariantMap();
}

void CaptureViewModel::setReviewKeysAvailable(bool available) {
    if (available == reviewKeysAvailable_)
        return;
    reviewKeysAvailable_ = available;
    emit reviewKeysChanged();
}

// The capture panel calls this on a timer while the review card shows, so an unchanged result must
// stay silent. If the user clicks from a text field into a place without one, block_ goes from
// empty to noFocusedField and one signal follows; the next call with the same answer emits
// nothing.
void CaptureViewModel::refreshServices() {
    ParloCore::RewriteAvailability availability = controller_.rewriteAvailability();
    std::optional<ParloCore::InsertionBlock> block = controller_.insertionBlock();
    if (availability == availability_ && block == block_)
        return;
    // Both values are stored before the signal, so its handlers never read one new and one old
    // answer.
    availability_ = std::move(availability);
    block_ = block;
    emit servicesChanged();
}

// The literal text is the first side of the comparison and the shown text the second; swapping
// them would turn additions into removals. The four colours are passed by position, so their order
// has to match too.
QString CaptureViewModel::diffRichText(const QString& literal, const QString& shown,
                                       const QColor& addedInk, const QColor& addedFill,
                                       const QColor& removedInk, const QColor& removedFill) const {
    return DiffRichText::build(ParloCore::wordDiff(literal, shown),
                               {addedInk, addedFill, removedInk, removedFill});
}

} // namespace Parlo
