#pragma once

#include <QString>

namespace Parlo {

// IPA transcriptions from the espeak-ng library. Not thread-safe: espeak-ng keeps global state,
// so one thread (the recogniser's) owns all calls.
class EspeakPhonemizer {
public:
    // `language` is a BCP 47 identifier; its primary subtag picks the voice ("en-US" → "en-us").
    explicit EspeakPhonemizer(const QString& language);

    // The IPA of `text`, words separated by spaces; empty when espeak-ng is unavailable.
    QString ipa(const QString& text);

private:
    bool ready_ = false;
};

} // namespace Parlo
