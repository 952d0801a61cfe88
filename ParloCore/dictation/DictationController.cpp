/*
 * Takes a dictation from key press to typed text: it captures speech, has it transcribed and
 * perhaps rewritten, then types it at once or shows it for review. The steps are coroutines, so
 * the fields they share can change while one of them waits. Against that, a coroutine notes
 * generation_ before waiting and leaves the state alone if a press, an abandoned capture, a notice
 * or a new rewrite has raised it since. Insertions are counted separately, because typing can
 * outlast the dictation it belongs to.
 */
#include "DictationController.h"

#include "ParloCore/text/CaretJoin.h"
#include "ParloCore/text/TypeableText.h"
#include "ServiceError.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace ParloCore {

namespace {

// The preset that means the transcript as spoken: choosing it skips the rewriter.
const QString literalKey = QStringLiteral("literal");
constexpr qsizetype maximumLevels = 32;

// An absent value becomes an invalid QVariant, which QML reads as undefined; a present but empty
// string stays a valid value.
QVariant optionalValue(const std::optional<QString>& value) {
    return value ? QVariant(*value) : QVariant();
}

// Untrusted text (transcript, rewrite, edit) as it may be typed, trimmed.
QString typeable(const QString& text) {
    // The second trim removes whitespace the conversion may leave at the ends, so callers can rely
    // on isEmpty to learn that nothing is left to type.
    return TypeableText::from(QStringView(text).trimmed()).trimmed();
}

qsizetype characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // toNextBoundary returns -1 at the end, so an empty string counts 0; an "e" followed by a
    // combining accent counts 1.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// Both texts are the ones joined to the caret, so the counts match: " hello world" stopped after "
// hello" reads 6 of 12 characters, leading space included.
QString partialNote(const QString& typed, const QString& text, InsertionStop stop) {
    return QStringLiteral("Typing stopped after %1 of %2 characters: %3. Undo removes what was "
                          "typed.")
        .arg(characterCount(typed))
        .arg(characterCount(text))
        .arg(describe(stop));
}

} // namespace

DictationController::DictationController(Arguments arguments, std::shared_ptr<Clock> clock,
                                         QObject* parent)
    : QObject(parent)
    , preset_(literalKey)
    , input_(std::move(arguments.input))
    , microphoneGranted_(std::move(arguments.microphoneGranted))
    , inserter_(std::move(arguments.inserter))
    , rewriter_(std::move(arguments.rewriter))
    , onDelivered_(std::move(arguments.onDelivered))
    , onUndone_(std::move(arguments.onUndone))
    , minimumCapture_(arguments.minimumCapture)
    , reviewBeforeInserting_(std::move(arguments.reviewBeforeInserting))
    , toastDuration_(arguments.toastDuration)
    , dictionary_(std::move(arguments.dictionary))
    , defaultPreset_(std::move(arguments.defaultPreset))
    , savePreset_(std::move(arguments.savePreset))
    , copyToClipboard_(std::move(arguments.copy))
    , clock_(std::move(clock)) {
    // Leaving the preview makes shownText empty, which is skipped here, so lastText_ outlives the
    // card it came from.
    connect(this, &DictationController::shownTextChanged, this, [this] {
        if (const std::optional<QString> shown = shownText())
            setLastText(*shown);
    });
}

DictationController::~DictationController() {
    finishLevelSink();
}

std::optional<QString> DictationController::shownText() const {
    if (!state_.is(State::Kind::preview))
        return std::nullopt;
    // An edit wins over a finished rewrite, and that over the transcript. With transcript "a",
    // rewrite "b" and edit "c" this gives "c"; clearing the edit brings back "b". A rewrite that
    // is running or failed leaves "a" showing.
    if (edited_)
        return edited_;
    if (rewrite_.is(RewriteState::Kind::done))
        return rewrite_.text;
    return state_.text;
}

// Observable fields

void DictationController::enterState(State state) {
    // The field changes before the signals go out, so a handler that reads it back sees the new
    // state. The shown text depends on the state, hence the second signal.
    if (state != state_) {
        state_ = std::move(state);
        emit stateChanged();
        emit shownTextChanged();
    }
    // Called for an unchanged state too, unlike the signals above.
    if (onStateChange)
        onStateChange(state_);
}

void DictationController::setLevels(QList<float> levels) {
    if (levels == levels_)
        return;
    levels_ = std::move(levels);
    emit levelsChanged();
}

void DictationController::setPreset(QString preset) {
    if (preset == preset_)
        return;
    preset_ = std::move(preset);
    emit presetChanged();
}

void DictationController::setRewrite(RewriteState rewrite) {
    if (rewrite == rewrite_)
        return;
    rewrite_ = std::move(rewrite);
    emit rewriteChanged();
    emit shownTextChanged();
}

void DictationController::setEdited(std::optional<QString> edited) {
    if (edited == edited_)
        return;
    edited_ = std::move(edited);
    emit editedChanged();
    emit shownTextChanged();
}

void DictationController::setInsertedAutomatically(bool value) {
    if (value == insertedAutomatically_)
        return;
    insertedAutomatically_ = value;
    emit insertedAutomaticallyChanged();
}

void DictationController::setInsertionError(std::optional<QString> error) {
    if (error == insertionError_)
        return;
    insertionError_ = std::move(error);
    emit insertionErrorChanged();
}

void DictationController::setInsertionNote(std::optional<QString> note) {
    if (note == insertionNote_)
        return;
    insertionNote_ = std::move(note);
    emit insertionNoteChanged();
}

void DictationController::setLastText(const QString& text) {
    if (lastText_ == text)
        return;
    lastText_ = text;
    emit lastTextChanged();
}

QVariant DictationController::lastTextValue() const {
    return optionalValue(lastText_);
}

void DictationController::setInstantTextUsed(bool value) {
    if (value == instantTextUsed_)
        return;
    instantTextUsed_ = value;
    emit instantTextUsedChanged();
}

QVariant DictationController::editedValue() const {
    return optionalValue(edited_);
}

QVariant DictationController::insertionErrorValue() const {
    return optionalValue(insertionError_);
}

QVariant DictationController::shownTextValue() const {
    return optionalValue(shownText());
}

QVariant DictationController::insertionNoteValue() const {
    return optionalValue(insertionNote_);
}

// Capture

void DictationController::press() {
    // A press during review, or after a confirmation or a failure, starts a new dictation; only
    // one that is still being captured, transcribed or rewritten makes the press do nothing.
    switch (state_.kind) {
    case State::Kind::capturing:
    case State::Kind::transcribing:
    case State::Kind::rewriting:
        return;
    default:
        break;
    }
    if (!microphoneGranted_()) {
        enterState(State::microphoneNeeded());
        return;
    }
    // Disowns the rewrites, timers and insertions of the previous dictation before its fields are
    // cleared below.
    ++generation_;
    recordedThisSession_ = false;
    recordedAnInsertion_ = false;
    setEdited(std::nullopt);
    setInsertionError(std::nullopt);
    setInsertionNote(std::nullopt);
    setInstantTextUsed(false);
    setInsertedAutomatically(false);
    setLevels({});
    enterState(State::capturing(clock_->now()));
    QStringList terms = dictionary_();
    // Kept until the next press, so that joining the text to the caret uses the terms the
    // recogniser was given.
    terms_ = terms;
    std::optional<Deferred<>> previousTeardown = teardown_;
    const std::int64_t startGeneration = generation_;
    openLevelStream();
    Deferred<> starting;
    // Stored before runStart is called, because that runs at once up to its first suspension and
    // may settle it there. Copies of a Deferred share one state, so release and runTeardown see
    // the same outcome.
    starting_ = starting;
    runStart(starting, previousTeardown, startGeneration, std::move(terms), levelSink_->producer());
}

QCoro::Task<> DictationController::runStart(Deferred<> done,
                                            std::optional<Deferred<>> previousTeardown,
                                            std::int64_t startGeneration, QStringList terms,
                                            SpeechInput::LevelCallback onLevel) {
    // After a quick cancel and press, the input may still be cancelling the earlier capture;
    // starting now would let that cancel hit the new one.
    if (previousTeardown)
        co_await previousTeardown->settled();
    std::exception_ptr failure;
    try {
        co_await input_->startListening(std::move(terms), std::move(onLevel));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        done.resolve();
        co_return;
    }
    // The failure is shown here only if this capture is still the current one and the key is still
    // held. After a release the state is transcribing, and release reports the failure when it
    // awaits the rejected Deferred.
    if (generation_ == startGeneration && state_.is(State::Kind::capturing)) {
        finishLevelSink();
        enterState(State::failed(QStringLiteral("Couldn't start listening: ") +
                                 ServiceError::describe(failure)));
    }
    done.reject(failure);
}

void DictationController::openLevelStream() {
    finishLevelSink();
    levelSink_ = std::make_shared<LevelStream>();
    consumeLevels(levelSink_);
}

void DictationController::finishLevelSink() {
    if (levelSink_)
        levelSink_->finish();
    levelSink_.reset();
}

// The stream is taken by value: finishLevelSink drops the member while this loop may still be
// waiting on it.
QCoro::Task<> DictationController::consumeLevels(std::shared_ptr<LevelStream> stream) {
    while (const std::optional<float> level = co_await stream->next()) {
        // Levels that arrive after the capture ended are read and dropped, so the meter keeps its
        // last picture.
        if (!state_.is(State::Kind::capturing))
            continue;
        QList<float> levels = levels_;
        levels.append(*level);
        // Keeps the newest levels: the 33rd pushes out the first.
        if (levels.size() > maximumLevels)
            levels.remove(0, levels.size() - maximumLevels);
        setLevels(std::move(levels));
    }
}

QCoro::Task<> DictationController::release() {
    if (!state_.is(State::Kind::capturing))
        co_return;
    const QDateTime since = state_.since;
    finishLevelSink();
    // Milliseconds become seconds for the comparison: with a minimum of 0.3, a hold of 250 ms is
    // 0.25 and is abandoned, while exactly 0.3 is transcribed.
    const double heldSeconds = since.msecsTo(clock_->now()) / 1000.0;
    if (heldSeconds < minimumCapture_) {
        co_await abandonCapture();
        co_return;
    }
    enterState(State::transcribing());
    QString transcript;
    try {
        // Listening must have finished starting before it can be stopped. If the start failed,
        // this await rethrows its error into the handler below.
        if (std::optional<Deferred<>> starting = starting_)
            co_await *starting;
        transcript = co_await input_->stopListening();
        setInstantTextUsed(input_->lastTranscriptUsedInstantText());
    } catch (...) {
        enterState(State::failed(QStringLiteral("Transcription failed: ") +
                                 ServiceError::describe(std::current_exception())));
        co_return;
    }
    co_await transcriptArrived(std::move(transcript));
}

QCoro::Task<> DictationController::cancelCapture() {
    if (!state_.is(State::Kind::capturing))
        co_return;
    finishLevelSink();
    co_await abandonCapture();
}

// The state turns idle at once, while the input is cancelled behind it. teardown_ is set before
// the first wait, so a press that comes meanwhile finds it and holds its own start back until the
// cancel is done.
QCoro::Task<> DictationController::abandonCapture() {
    enterState(State::idle());
    ++generation_;
    Deferred<> teardown;
    teardown_ = teardown;
    runTeardown(teardown, starting_);
    co_await teardown;
}

QCoro::Task<> DictationController::runTeardown(Deferred<> done, std::optional<Deferred<>> start) {
    // Waits for the start to settle either way, without throwing, so that the cancel never
    // overtakes a start still under way.
    if (start)
        co_await start->settled();
    try {
        co_await input_->cancelListening();
    } catch (...) {
        // Cancelling never fails by contract; a broken input must not stall the next capture.
    }
    done.resolve();
}

void DictationController::dismiss() {
    enterState(State::idle());
}

void DictationController::showNotice(const QString& message) {
    switch (state_.kind) {
    case State::Kind::capturing:
    case State::Kind::transcribing:
    case State::Kind::rewriting:
        return;
    default:
        break;
    }
    // A rewrite or insertion still running for the previous card can then no longer replace the
    // notice.
    ++generation_;
    enterState(State::failed(message));
}

// Transcript, review and delivery

QCoro::Task<> DictationController::transcriptArrived(QString transcript) {
    const QString trimmed = typeable(transcript);
    if (trimmed.isEmpty()) {
        enterState(State::failed(QStringLiteral("Didn't catch anything.")));
        co_return;
    }
    // Clears what the previous dictation left, so shownText and makeDelivery can't pair its
    // rewrite with this transcript.
    setPreset(literalKey);
    setRewrite(RewriteState::none());
    setEdited(std::nullopt);
    const QString key = defaultPreset_();
    if (!reviewBeforeInserting_()) {
        co_await deliverAutomatically(trimmed, key);
        co_return;
    }
    // The transcript is shown before the rewrite begins, so the user can read, edit or insert it
    // without waiting.
    showReview(trimmed);
    if (key != literalKey)
        co_await applyPreset(key);
}

void DictationController::showReview(const QString& transcript) {
    enterState(State::preview(transcript));
}

QCoro::Task<> DictationController::deliverAutomatically(QString transcript, QString key) {
    QString text = transcript;
    if (key != literalKey && rewriter_->availability().available) {
        enterState(State::rewriting());
        const std::int64_t rewriteGeneration = ++generation_;
        const std::optional<QString> rewritten = co_await rewriteQuietly(transcript, key);
        if (generation_ != rewriteGeneration)
            co_return;
        // The preset and rewrite must be set before typing starts, because makeDelivery reads
        // both. Without a usable rewrite the transcript is typed instead of reporting an error.
        if (rewritten) {
            setPreset(key);
            setRewrite(RewriteState::done(*rewritten));
            text = *rewritten;
        } else {
            setPreset(literalKey);
            setRewrite(RewriteState::none());
        }
    } else {
        setPreset(literalKey);
        setRewrite(RewriteState::none());
    }
    // Read after the rewrite, which raised the number itself; from here on, a different value
    // means something newer took over.
    const std::int64_t owner = generation_;
    // Keys of two insertions would interleave, and the end of the first would give the borrowed
    // clipboard back under the second: this one waits until the one typing from review ends.
    while (isInserting()) {
        co_await insertionsEnded_.settled();
        if (generation_ != owner)
            co_return;
    }
    // The card gets the transcript, but a finished rewrite stays in rewrite_, so it is what the
    // card shows and the literal text is still at hand.
    if (inserter_->currentBlock()) {
        showReview(transcript);
        co_return;
    }
    // This path skips the preview, so the shownTextChanged handler would not pick the text up.
    setLastText(text);
    const std::optional<InsertionResult> result = co_await typeAndRecord(transcript, text);
    // No result means either a failed insertion, which falls back to review with its error, or a
    // newer dictation, whose state must be left alone.
    if (!result) {
        if (generation_ == owner && insertionError_)
            showReview(transcript);
        co_return;
    }
    // Typing that stopped part-way keeps its confirmation open until the user answers it.
    setInsertedAutomatically(!result->stop);
    enterState(State::inserted(result->typed));
    if (!result->stop)
        runDisplayTimer(generation_);
}

QCoro::Task<> DictationController::runDisplayTimer(std::int64_t timerGeneration) {
    co_await clock_->sleep(toastDuration_);
    // The confirmation closes only if it is still the one this timer was started for: an undo, a
    // dismissal or a new press during the sleep leaves nothing to close.
    if (generation_ == timerGeneration && insertedAutomatically_ &&
        state_.is(State::Kind::inserted))
        enterState(State::idle());
}

// Turns a failure or an empty rewrite into no value, since nobody is reviewing; applyPreset shows
// both as a failed rewrite instead.
QCoro::Task<std::optional<QString>> DictationController::rewriteQuietly(QString text, QString key) {
    try {
        const QString result = co_await rewriter_->rewriteText(text, key, dictionary_());
        const QString trimmed = typeable(result);
        if (trimmed.isEmpty())
            co_return std::nullopt;
        co_return trimmed;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<> DictationController::applyPreset(QString key) {
    // The text being typed is the dictation's delivery; a restyle now would offer it again.
    if (!state_.is(State::Kind::preview) || isInserting())
        co_return;
    // Restyling starts from the transcript, not from the rewrite on show, so trying several
    // presets does not stack them.
    const QString literal = state_.text;
    // Raised even for the literal preset, so that going back to it drops a running rewrite. When
    // preset A starts at 5 and B at 6, A's late answer finds 6 and is discarded.
    const std::int64_t rewriteGeneration = ++generation_;
    setEdited(std::nullopt);
    if (key == literalKey || !rewriter_->availability().available) {
        setPreset(literalKey);
        setRewrite(RewriteState::none());
        co_return;
    }
    setPreset(key);
    setRewrite(RewriteState::rewriting());
    RewriteState outcome;
    try {
        const QString result = co_await rewriter_->rewriteText(literal, key, dictionary_());
        const QString trimmed = typeable(result);
        outcome = trimmed.isEmpty()
                      ? RewriteState::failed(QStringLiteral("The rewrite came back empty."))
                      : RewriteState::done(trimmed);
    } catch (...) {
        outcome = RewriteState::failed(ServiceError::describe(std::current_exception()));
    }
    if (generation_ != rewriteGeneration)
        co_return;
    setRewrite(std::move(outcome));
}

QCoro::Task<> DictationController::choosePreset(QString key) {
    if (isInserting())
        co_return;
    // The choice is saved even when no preview is open; applyPreset then does nothing further.
    savePreset_(key);
    co_await applyPreset(key);
}

QCoro::Task<> DictationController::retryRewrite() {
    // A failed rewrite leaves preset_ in place, so this repeats the same request. It also discards
    // an edit, as applyPreset does.
    co_await applyPreset(preset_);
}

void DictationController::edit(const QString& text) {
    if (!state_.is(State::Kind::preview) || isInserting())
        return;
    const QString trimmed = typeable(text);
    // Erasing the whole text is not an empty edit: it brings back the rewrite or the transcript.
    setEdited(trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
}

void DictationController::copy() {
    const std::optional<QString> text = shownText();
    if (!text)
        return;
    copyToClipboard_(*text);
    // The card stays open after a copy. A later insertion from it adds no second delivery, because
    // recordDelivery keeps the first.
    recordDelivery(makeDelivery(SessionOutcome::copied, state_.text));
}

QCoro::Task<> DictationController::insert() {
    if (isInserting())
        co_return;
    const std::optional<QString> text = shownText();
    if (!text)
        co_return;
    // The block is asked afresh: the focus may have moved since the card showed it.
    if (const std::optional<InsertionBlock> block = inserter_->currentBlock()) {
        setInsertionError(QStringLiteral("Insert failed: ") + describe(*block));
        co_return;
    }
    setInsertionError(std::nullopt);
    const std::optional<InsertionResult> result = co_await typeAndRecord(state_.text, *text);
    // The error, if there is one, is already set, and the preview stays open to show it.
    if (!result)
        co_return;
    setInsertedAutomatically(false);
    enterState(State::inserted(result->typed));
}

QCoro::Task<std::optional<InsertionResult>> DictationController::typeAndRecord(QString literal,
                                                                               QString text) {
    // Joining may add characters, such as a space after the word before the caret, so `joined` is
    // what is typed and `text` is what was reviewed.
    const QString joined = caretJoin(text, inserter_->textBeforeCaret(), terms_);
    // The delivery is put together before the wait, so it describes this text even if another
    // dictation replaces the fields during typing.
    PendingInsertion pending = beginInsertion(literal);
    setInsertionNote(std::nullopt);
    InsertionResult result;
    try {
        result = co_await inserter_->insert(joined);
    } catch (...) {
        failInsertion(pending, ServiceError::describe(std::current_exception()));
        co_return std::nullopt;
    }
    // Nothing reached the field, so this counts as a failure and no delivery is recorded.
    if (result.typed.isEmpty()) {
        failInsertion(pending, describe(result.stop.value_or(InsertionStop::cancelled)));
        co_return std::nullopt;
    }
    if (result.stop) {
        // History keeps the part that reached the field, as it was reviewed.
        const qsizetype added = joined.size() - text.size();
        pending.delivery.rewritten =
            text.first(std::clamp<qsizetype>(result.typed.size() - added, 0, text.size()))
                .trimmed();
    }
    if (!finishInsertion(pending))
        co_return std::nullopt;
    if (result.stop)
        setInsertionNote(partialNote(result.typed, joined, *result.stop));
    co_return result;
}

QCoro::Task<> DictationController::undo() {
    // A second Undo of the same insertion while the first is at work would find nothing left
    // to take back.
    if (!state_.is(State::Kind::inserted) || undoingGeneration_ == generation_)
        co_return;
    const std::int64_t undoGeneration = generation_;
    // Read before the wait, because a press during the undo clears the field for the new
    // dictation.
    const bool undoesRecordedInsertion = recordedAnInsertion_;
    undoingGeneration_ = undoGeneration;
    UndoOutcome outcome = UndoOutcome::refused;
    try {
        outcome = co_await inserter_->undoLastInsertion();
    } catch (...) {
        undoingGeneration_.reset();
        throw;
    }
    // A newer dictation may have begun its own undo meanwhile; its mark must stay.
    if (undoingGeneration_ == undoGeneration)
        undoingGeneration_.reset();
    // Reported even if a newer dictation has started, since the text is gone all the same; only
    // the state change below is left to the current one.
    if (outcome == UndoOutcome::removed && undoesRecordedInsertion)
        onUndone_();
    if (generation_ != undoGeneration)
        co_return;
    switch (outcome) {
    case UndoOutcome::removed:
        enterState(State::idle());
        break;
    case UndoOutcome::refused:
        enterState(
            State::failed(QStringLiteral("Can't undo: the cursor has moved since the insertion.")));
        break;
    case UndoOutcome::incomplete:
        enterState(State::failed(
            QStringLiteral("Undo stopped early: part of the inserted text is still there.")));
        break;
    }
}

DictationController::PendingInsertion DictationController::beginInsertion(const QString& literal) {
    // A Deferred settles only once, so the first of a run of insertions makes a new one.
    // Coroutines waiting on the old one hold its state themselves.
    if (insertionsInFlight_++ == 0)
        insertionsEnded_ = Deferred<>();
    return {generation_, recordedThisSession_, makeDelivery(SessionOutcome::inserted, literal)};
}

void DictationController::failInsertion(const PendingInsertion& pending,
                                        const QString& description) {
    if (generation_ == pending.generation)
        setInsertionError(QStringLiteral("Insert failed: ") + description);
    endInsertion();
}

bool DictationController::finishInsertion(const PendingInsertion& pending) {
    // Recording comes before endInsertion, which can resume a waiting delivery on the spot.
    if (generation_ == pending.generation) {
        recordDelivery(pending.delivery);
        endInsertion();
        return true;
    }
    // A newer dictation has started meanwhile; the typed text still left as its own delivery.
    if (!pending.alreadyRecorded)
        onDelivered_(pending.delivery);
    endInsertion();
    return false;
}

void DictationController::endInsertion() {
    // A delivery waiting for this one resumes here and may start typing at once.
    if (--insertionsInFlight_ == 0)
        insertionsEnded_.resolve();
}

Delivery DictationController::makeDelivery(SessionOutcome outcome, const QString& literal) const {
    const bool rewriteDone = rewrite_.is(RewriteState::Kind::done);
    Delivery delivery;
    delivery.outcome = outcome;
    if (rewriteDone)
        delivery.rewritePresetKey = preset_;
    delivery.literal = literal;
    // An edit replaces the rewrite's text, yet the preset key set above stays, as the edit was
    // made on that rewrite.
    if (edited_)
        delivery.rewritten = edited_;
    else if (rewriteDone)
        delivery.rewritten = rewrite_.text;
    return delivery;
}

// The first delivery of a dictation wins. After a copy followed by an insertion,
// recordedAnInsertion_ stays false, so undoing the insertion does not call onUndone_.
void DictationController::recordDelivery(const Delivery& delivery) {
    if (recordedThisSession_)
        return;
    recordedThisSession_ = true;
    recordedAnInsertion_ = delivery.outcome == SessionOutcome::inserted;
    onDelivered_(delivery);
}

} // namespace ParloCore
