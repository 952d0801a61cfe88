#pragma once

#include "Clock.h"
#include "Deferred.h"
#include "Delivery.h"
#include "DictationState.h"
#include "InsertionBlock.h"
#include "InsertionResult.h"
#include "LevelStream.h"
#include "RewriteState.h"
#include "Rewriter.h"
#include "SpeechInput.h"
#include "TextInserter.h"

#include <QList>
#include <QObject>
#include <QVariant>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ParloCore {

// The one state machine of a dictation, from the shortcut going down to the text leaving the
// program. Lives on the main thread; every operation is called there. Observable properties
// notify only when their value changes; `onStateChange` is called after every state assignment.
class DictationController : public QObject {
    Q_OBJECT
    Q_PROPERTY(ParloCore::DictationState state READ state NOTIFY stateChanged)
    Q_PROPERTY(QList<float> levels READ levels NOTIFY levelsChanged)
    Q_PROPERTY(QString preset READ preset NOTIFY presetChanged)
    Q_PROPERTY(ParloCore::RewriteState rewrite READ rewrite NOTIFY rewriteChanged)
    Q_PROPERTY(QVariant edited READ editedValue NOTIFY editedChanged)
    Q_PROPERTY(
        bool insertedAutomatically READ insertedAutomatically NOTIFY insertedAutomaticallyChanged)
    Q_PROPERTY(QVariant insertionError READ insertionErrorValue NOTIFY insertionErrorChanged)
    Q_PROPERTY(QVariant shownText READ shownTextValue NOTIFY shownTextChanged)
    Q_PROPERTY(QVariant insertionNote READ insertionNoteValue NOTIFY insertionNoteChanged)
    Q_PROPERTY(bool instantTextUsed READ instantTextUsed NOTIFY instantTextUsedChanged)
    Q_PROPERTY(QVariant lastText READ lastTextValue NOTIFY lastTextChanged)

public:
    using State = DictationState;

    struct Arguments {
        std::shared_ptr<SpeechInput> input;
        std::shared_ptr<TextInserter> inserter;
        std::shared_ptr<Rewriter> rewriter;
        double minimumCapture = 0.3;
        std::function<bool()> reviewBeforeInserting;
        std::chrono::milliseconds toastDuration{4000};
        std::function<QStringList()> dictionary;
        std::function<void(const Delivery&)> onDelivered;
        std::function<void()> onUndone;
        std::function<QString()> defaultPreset;
        std::function<void(const QString&)> savePreset;
        std::function<bool()> microphoneGranted;
        std::function<void(const QString&)> copy;
    };

    DictationController(Arguments arguments, std::shared_ptr<Clock> clock,
                        QObject* parent = nullptr);
    ~DictationController() override;

    const State& state() const { return state_; }
    const QList<float>& levels() const { return levels_; }
    const QString& preset() const { return preset_; }
    const RewriteState& rewrite() const { return rewrite_; }
    const std::optional<QString>& edited() const { return edited_; }
    bool insertedAutomatically() const { return insertedAutomatically_; }
    const std::optional<QString>& insertionError() const { return insertionError_; }
    // Says how much was typed when typing stopped part-way; set with the `inserted` state.
    const std::optional<QString>& insertionNote() const { return insertionNote_; }
    bool isInserting() const { return insertionsInFlight_ > 0; }
    // The transcript of this dictation holds on-device text where the accurate recogniser the
    // user chose gave none in time (SpeechInput::lastTranscriptUsedInstantText).
    bool instantTextUsed() const { return instantTextUsed_; }
    std::int64_t generation() const { return generation_; }
    // The most recent dictation's text as the review card last showed it, or as it was typed
    // without one; kept after a dismissal or a newer capture, in memory only. Empty before the
    // first.
    const std::optional<QString>& lastText() const { return lastText_; }

    // Derived values read by the views. `shownText` is the text under review as dictated,
    // rewritten or edited; only the typing fits it to the text before the caret.
    std::optional<QString> shownText() const;
    RewriteAvailability rewriteAvailability() const { return rewriter_->availability(); }
    std::optional<InsertionBlock> insertionBlock() const { return inserter_->currentBlock(); }

    std::function<void(const State&)> onStateChange;

    // Capture.
    void press();
    QCoro::Task<> release();
    QCoro::Task<> cancelCapture();
    void dismiss();
    // Shows `message` as a notice, unless a dictation is under way.
    void showNotice(const QString& message);

    // Review and delivery.
    QCoro::Task<> insert();
    void copy();
    QCoro::Task<> choosePreset(QString key);
    QCoro::Task<> retryRewrite();
    void edit(const QString& text);
    QCoro::Task<> undo();

signals:
    void stateChanged();
    void levelsChanged();
    void presetChanged();
    void rewriteChanged();
    void editedChanged();
    void insertedAutomaticallyChanged();
    void insertionErrorChanged();
    void shownTextChanged();
    void insertionNoteChanged();
    void instantTextUsedChanged();
    void lastTextChanged();

private:
    void enterState(State state);
    void setLevels(QList<float> levels);
    void setPreset(QString preset);
    void setRewrite(RewriteState rewrite);
    void setEdited(std::optional<QString> edited);
    void setInsertedAutomatically(bool value);
    void setInsertionError(std::optional<QString> error);
    void setInsertionNote(std::optional<QString> note);
    void setInstantTextUsed(bool value);
    void setLastText(const QString& text);
    QVariant lastTextValue() const;
    QVariant editedValue() const;
    QVariant insertionErrorValue() const;
    QVariant shownTextValue() const;
    QVariant insertionNoteValue() const;

    void openLevelStream();
    void finishLevelSink();
    QCoro::Task<> consumeLevels(std::shared_ptr<LevelStream> stream);
    QCoro::Task<> runStart(Deferred<> done, std::optional<Deferred<>> previousTeardown,
                           std::int64_t generation, QStringList terms,
                           SpeechInput::LevelCallback onLevel);
    QCoro::Task<> abandonCapture();
    QCoro::Task<> runTeardown(Deferred<> done, std::optional<Deferred<>> start);

    QCoro::Task<> transcriptArrived(QString transcript);
    void showReview(const QString& transcript);
    QCoro::Task<> deliverAutomatically(QString transcript, QString key);
    QCoro::Task<std::optional<QString>> rewriteQuietly(QString text, QString key);
    QCoro::Task<> applyPreset(QString key);
    QCoro::Task<> runDisplayTimer(std::int64_t generation);
    // An insertion in flight, with what is needed to record it if the dictation moved on.
    struct PendingInsertion {
        std::int64_t generation;
        bool alreadyRecorded;
        Delivery delivery;
    };
    // Types `text` fitted to the caret and records the delivery. Empty when nothing was typed
    // (then `insertionError` says why) or a newer dictation owns the state by now.
    QCoro::Task<std::optional<InsertionResult>> typeAndRecord(QString literal, QString text);
    PendingInsertion beginInsertion(const QString& literal);
    void failInsertion(const PendingInsertion& pending, const QString& description);
    // Records the finished insertion; false when a newer dictation owns the state by now.
    bool finishInsertion(const PendingInsertion& pending);
    void endInsertion();
    Delivery makeDelivery(SessionOutcome outcome, const QString& literal) const;
    void recordDelivery(const Delivery& delivery);

    State state_;
    QList<float> levels_;
    QString preset_;
    RewriteState rewrite_;
    std::optional<QString> edited_;
    bool insertedAutomatically_ = false;
    std::optional<QString> insertionError_;
    std::optional<QString> insertionNote_;
    bool instantTextUsed_ = false;
    std::optional<QString> lastText_;
    QStringList terms_;

    std::shared_ptr<SpeechInput> input_;
    std::function<bool()> microphoneGranted_;
    std::shared_ptr<TextInserter> inserter_;
    std::shared_ptr<Rewriter> rewriter_;
    std::function<void(const Delivery&)> onDelivered_;
    std::function<void()> onUndone_;
    bool recordedThisSession_ = false;
    bool recordedAnInsertion_ = false;
    double minimumCapture_;
    std::function<bool()> reviewBeforeInserting_;
    std::chrono::milliseconds toastDuration_;
    std::function<QStringList()> dictionary_;
    std::function<QString()> defaultPreset_;
    std::function<void(const QString&)> savePreset_;
    std::int64_t generation_ = 0;
    std::function<void(const QString&)> copyToClipboard_;
    std::optional<Deferred<>> starting_;
    std::optional<Deferred<>> teardown_;
    int insertionsInFlight_ = 0;
    // The generation whose insertion an undo is taking back now.
    std::optional<std::int64_t> undoingGeneration_;
    // Settled when the insertions in flight have all ended.
    Deferred<> insertionsEnded_;
    std::shared_ptr<LevelStream> levelSink_;

    std::shared_ptr<Clock> clock_;
};

} // namespace ParloCore
