#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

namespace ParloCore {

// Where the current dictation stands. Exposed as DictationController::State.
// `since` is set for capturing; `text` is the transcript of preview, the typed text of
// inserted and the message of failed.
class DictationState {
    Q_GADGET
    Q_PROPERTY(Kind kind MEMBER kind)
    Q_PROPERTY(QDateTime since MEMBER since)
    Q_PROPERTY(QString text MEMBER text)

public:
    enum class Kind {
        idle,
        capturing,
        transcribing,
        rewriting,
        preview,
        inserted,
        failed,
        microphoneNeeded
    };
    Q_ENUM(Kind)

    Kind kind = Kind::idle;
    QDateTime since;
    QString text;

    static DictationState idle() { return {}; }
    static DictationState capturing(QDateTime since) {
        return {Kind::capturing, std::move(since), {}};
    }
    static DictationState transcribing() { return {Kind::transcribing, {}, {}}; }
    static DictationState rewriting() { return {Kind::rewriting, {}, {}}; }
    static DictationState preview(QString transcript) {
        return {Kind::preview, {}, std::move(transcript)};
    }
    static DictationState inserted(QString text) { return {Kind::inserted, {}, std::move(text)}; }
    static DictationState failed(QString message) { return {Kind::failed, {}, std::move(message)}; }
    static DictationState microphoneNeeded() { return {Kind::microphoneNeeded, {}, {}}; }

    bool is(Kind other) const { return kind == other; }
    bool operator==(const DictationState&) const = default;
};

} // namespace ParloCore
