/*
 * Selects an espeak-ng voice once per object and then transcribes text clause by clause.
 */
#include "EspeakPhonemizer.h"

#include <espeak-ng/speak_lib.h>

namespace Parlo {

namespace {
constexpr int ipaMode = 0x02;
}

EspeakPhonemizer::EspeakPhonemizer(const QString& language) {
    // The library is global, so it is initialised once per process; a failure is remembered and
    // leaves every later object not ready.
    static const bool initialised =
        espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT) > 0;
    if (!initialised)
        return;
    const QByteArray voice = language.toLower().toUtf8();
    ready_ = espeak_SetVoiceByName(voice.constData()) == EE_OK ||
             espeak_SetVoiceByName(voice.left(voice.indexOf('-')).constData()) == EE_OK;
}

QString EspeakPhonemizer::ipa(const QString& text) {
    if (!ready_)
        return {};
    const QByteArray utf8 = text.toUtf8();
    const void* cursor = utf8.constData();
    QString result;
    // Each call handles one clause and advances the cursor, which espeak-ng sets to null after the
    // last.
    while (cursor) {
        const char* phonemes = espeak_TextToPhonemes(&cursor, espeakCHARS_UTF8, ipaMode);
        if (!phonemes)
            break;
        if (!result.isEmpty())
            result += u' ';
        result += QString::fromUtf8(phonemes).trimmed();
    }
    return result;
}

} // namespace Parlo
