#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class QHttpMultiPart;

namespace Parlo::WhisperProtocol {

// The OpenAI-compatible transcription path, and the one of whisper.cpp's own server.
constexpr auto transcriptionsPath = "/v1/audio/transcriptions";
constexpr auto inferencePath = "/inference";
constexpr auto modelsPath = "/v1/models";
// What `model` names when the server did not report one.
constexpr auto anyModel = "whisper-1";

// The ISO 639-1 code Whisper expects for a BCP 47 identifier ("en-US" → "en").
QString whisperLanguage(const QString& bcp47);
// Whisper keeps at most this many tokens of a prompt, dropping the first ones.
constexpr int promptTokens = 224;
// The tokens Whisper's byte-level tokenizer makes of `text`, estimated on the high side for
// words and names: one per two ASCII letters or digits of a word, one per other byte.
int estimatedTokens(const QString& text);
// The prompt that makes the terms likely spellings: the terms separated by commas, in the order
// given, as many as fit in `promptTokens` (a term that does not fit is left out and the next
// ones are still tried, so one long term does not crowd out the short ones after it).
QString promptFor(const QStringList& terms);
// The multipart form of one request: file, model, language, prompt, response_format=json.
// The caller owns the result.
QHttpMultiPart* transcriptionForm(const QByteArray& wav, const QString& model,
                                  const QString& language, const QStringList& terms);
// The text of a JSON transcription reply, on one line, without control characters and without
// the bracketed notes Whisper writes for sounds that are not speech ("[BLANK_AUDIO]"), or
// nothing when the reply is not one.
std::optional<QString> transcriptionText(const QByteArray& reply);
// The first model a model list reply names, or an empty text.
QString firstModel(const QByteArray& reply);

} // namespace Parlo::WhisperProtocol
