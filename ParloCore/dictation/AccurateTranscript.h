#pragma once

#include "Clock.h"
#include "Deferred.h"
#include "SegmentTranscriber.h"

#include <QCoro/QCoroTask>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace ParloCore {

// The transcript of one dictation from a segment transcriber, with instant text to fall back
// on: each segment is sent the moment it is added, while the user still speaks, and the
// transcript joins the transcriber's texts in segment order. A segment whose transcription
// failed, or has not arrived within the bound given to `finish`, contributes its instant text
// instead; an answer arriving after `finish` returned changes nothing. Main thread only; the
// transcriber and the clock outlive this object.
class AccurateTranscript {
public:
    struct Result {
        QString text;
        // At least one segment contributed its instant text.
        bool usedInstantText = false;
    };

    AccurateTranscript(SegmentTranscriber& transcriber, Clock& clock, QString language,
                       QStringList terms);
    ~AccurateTranscript();
    AccurateTranscript(const AccurateTranscript&) = delete;
    AccurateTranscript& operator=(const AccurateTranscript&) = delete;

    // `instantText` is the segment's readable text from the instant recogniser.
    void addSegment(QByteArray wav, QString instantText);
    // Sends a segment whose instant text is not known yet, for `setLastSegmentInstantText`.
    void addSegment(QByteArray wav);
    void setLastSegmentInstantText(QString instantText);
    std::size_t segmentCount() const;
    // Waits until every segment is answered or `bound` has passed, whichever comes first.
    QCoro::Task<Result> finish(std::chrono::milliseconds bound);

private:
    struct Segment {
        QString instantText;
        std::optional<QString> answer; // present once the transcriber answered
        bool settled = false;          // answered or failed
    };
    struct Shared {
        std::vector<Segment> segments;
        std::optional<Deferred<>> change; // resolved when a segment settles or time is up
        bool closed = false;
        void notify();
    };

    static QCoro::Task<> send(SegmentTranscriber& transcriber, std::shared_ptr<Shared> shared,
                              std::size_t index, QByteArray wav, QString language,
                              QStringList terms);
    static QCoro::Task<> closeAfter(Clock& clock, std::shared_ptr<Shared> shared,
                                    std::chrono::milliseconds bound, Deferred<> timeUp);

    SegmentTranscriber& transcriber_;
    Clock& clock_;
    QString language_;
    QStringList terms_;
    std::shared_ptr<Shared> shared_;
};

} // namespace ParloCore
