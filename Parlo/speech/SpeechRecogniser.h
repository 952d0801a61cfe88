#pragma once

#include "LanguagePack.h"
#include "LinkedQueue.h"
#include "PocketsphinxDecoder.h"

#include <QStringList>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace Parlo {

// Streaming recognition on a thread of its own, which owns one PocketsphinxDecoder for the life
// of this object (loading starts at construction). Requests and audio travel through one FIFO,
// so audio fed after `begin` and before `finish` belongs to that utterance, in order.
// `begin`, `finish` and `cancel` are called from one thread; `feed` from any thread, never
// blocking. Completions run on the recogniser thread.
class SpeechRecogniser {
public:
    using Started = std::function<void(QString error)>; // empty error: the utterance runs
    using Finished = std::function<void(QString hypothesis)>;
    using SegmentSink = PocketsphinxDecoder::SegmentSink;

    // `meanFile`: where the decoder keeps its estimate of the voice's cepstral mean between runs.
    explicit SpeechRecogniser(LanguagePack pack, QString meanFile = {});
    ~SpeechRecogniser();
    SpeechRecogniser(const SpeechRecogniser&) = delete;
    SpeechRecogniser& operator=(const SpeechRecogniser&) = delete;

    const LanguagePack& pack() const { return pack_; }

    // Applies the hint terms (rebuilding the search when they changed) and starts an utterance.
    // `segments`, when given, receives each closed segment's audio and hypothesis.
    void begin(QStringList terms, Started onStarted, SegmentSink segments = {});
    // 16 kHz mono 16-bit samples.
    void feed(std::vector<std::int16_t> samples);
    // Where the cepstral mean is kept from now on: each microphone has its own. Called from any
    // thread, never blocking; applies to the utterance begun last when no audio was fed yet.
    void useMeanFile(QString meanFile);
    // Decodes everything fed so far, ends the utterance and hands over the lower-case words.
    void finish(Finished onFinished);
    // Ends the utterance, discarding it.
    void cancel();

private:
    struct Request {
        enum class Kind { begin, audio, meanFile, finish, cancel, quit } kind;
        std::vector<std::int16_t> samples;
        QStringList terms;
        Started onStarted;
        Finished onFinished;
        SegmentSink segments;
        QString meanFile;
    };

    void run();

    LanguagePack pack_;
    QString meanFile_;
    LinkedQueue<Request> requests_;
    std::thread thread_;
};

} // namespace Parlo
