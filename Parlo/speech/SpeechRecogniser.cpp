/*
 * Turns calls from other threads into requests on one queue, which run() takes off one at a time
 * on the recogniser thread. The decoder is a local of run(), so it is built, used and destroyed on
 * that thread and needs no lock here. When loading fails with a ServiceError the loop goes on
 * without a decoder: begin reports the error and finish answers with an empty text, so both
 * completions still arrive.
 */
#include "SpeechRecogniser.h"

#include "ParloCore/dictation/ServiceError.h"
#include "PocketsphinxDecoder.h"

#include <memory>

namespace Parlo {

// thread_ is declared last in the class, so pack_, meanFile_ and the queue exist before run() can
// touch them.
SpeechRecogniser::SpeechRecogniser(LanguagePack pack, QString meanFile)
    : pack_(std::move(pack))
    , meanFile_(std::move(meanFile))
    , thread_([this] { run(); }) {}

SpeechRecogniser::~SpeechRecogniser() {
    // Quit queues behind earlier requests, so the join waits until those are worked through and
    // their completions have run.
    requests_.push({Request::Kind::quit, {}, {}, {}, {}, {}, {}});
    thread_.join();
}

void SpeechRecogniser::begin(QStringList terms, Started onStarted, SegmentSink segments) {
    requests_.push({Request::Kind::begin,
                    {},
                    std::move(terms),
                    std::move(onStarted),
                    {},
                    std::move(segments),
                    {}});
}

void SpeechRecogniser::feed(std::vector<std::int16_t> samples) {
    requests_.push({Request::Kind::audio, std::move(samples), {}, {}, {}, {}, {}});
}

void SpeechRecogniser::useMeanFile(QString meanFile) {
    requests_.push({Request::Kind::meanFile, {}, {}, {}, {}, {}, std::move(meanFile)});
}

void SpeechRecogniser::finish(Finished onFinished) {
    requests_.push({Request::Kind::finish, {}, {}, {}, std::move(onFinished), {}, {}});
}

void SpeechRecogniser::cancel() {
    requests_.push({Request::Kind::cancel, {}, {}, {}, {}, {}, {}});
}

void SpeechRecogniser::run() {
    std::unique_ptr<PocketsphinxDecoder> decoder;
    QString loadError;
    try {
        decoder = std::make_unique<PocketsphinxDecoder>(pack_, meanFile_);
    } catch (const ParloCore::ServiceError& error) {
        // Kept as long as the thread runs: every later begin hands this same text to its
        // onStarted.
        loadError = error.description();
    }
    for (;;) {
        Request request = requests_.pop();
        switch (request.kind) {
        case Request::Kind::quit:
            return;
        case Request::Kind::begin:
            if (decoder) {
                // The terms come before the start, since a change of terms rebuilds the search.
                decoder->useTerms(request.terms);
                decoder->startUtterance(std::move(request.segments));
            }
            request.onStarted(loadError);
            break;
        case Request::Kind::audio:
            if (decoder)
                decoder->process(request.samples);
            break;
        case Request::Kind::meanFile:
            if (decoder)
                decoder->useMeanFile(request.meanFile);
            break;
        case Request::Kind::finish:
            request.onFinished(decoder ? decoder->finishUtterance() : QString());
            // Comes after the text is handed over, so the receiver does not wait for it.
            if (decoder)
                decoder->keepMean();
            break;
        case Request::Kind::cancel:
            if (decoder)
                decoder->abandonUtterance();
            break;
        }
    }
}

} // namespace Parlo
