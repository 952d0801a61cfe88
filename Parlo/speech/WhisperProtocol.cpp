/*
 * Builds the multipart form that carries one recording to a Whisper server and reads the server's
 * JSON replies. transcriptionForm() joins the audio, the model, the shortened language tag and a
 * prompt of terms that promptFor() keeps within a token budget. On the way back,
 * transcriptionText() flattens the text to one line and drops notes about sounds that are not
 * speech, while firstModel() picks a name from a model list.
 */
#include "WhisperProtocol.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace Parlo::WhisperProtocol {

namespace {

// The name goes between the quotes unescaped, so it must contain neither quotes nor line breaks.
QHttpPart field(const QByteArray& name, const QByteArray& value) {
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArray("form-data; name=\"") + name + '"');
    part.setBody(value);
    return part;
}

// Whisper writes what it hears that is not speech as a bracketed note: "[BLANK_AUDIO]",
// "(silence)", "[MUSIC]", "[ Inaudible ]". A text made only of such notes says nothing, and a
// square-bracketed note standing as a word of its own is no word of the speaker's.
// Parentheses inside real text are kept: speakers' texts have asides.
QString withoutNonSpeechNotes(const QString& words) {
    // Matches only when notes, spaces and punctuation make up the whole text: "[MUSIC] (silence)."
    // does, "Hello (silence)" does not.
    static const QRegularExpression onlyNotes(
        QStringLiteral(R"(^(?:\s*(?:\[[^\[\]]*\]|\([^()]*\))[\s.,;:!?]*)+$)"));
    // Asks for a space or an end of the text on both sides, so "yes [MUSIC] no" becomes "yes no"
    // while "list[0]" keeps its brackets.
    static const QRegularExpression squareNote(
        QStringLiteral(R"((?:^|(?<=\s))\[[^\[\]]*\](?=\s|$))"));
    if (onlyNotes.match(words).hasMatch())
        return {};
    return QString(words).remove(squareNote).simplified();
}

} // namespace

// Keeps the part before the first hyphen or underscore: "en-US" and "en_US" both give "en".
QString whisperLanguage(const QString& bcp47) {
    return bcp47.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
}

// Counts one token per two ASCII letters or digits of a run, rounded up, and one for every other
// byte. "Qt 6" costs 1 + 1 + 1 = 3, and "é", two bytes in UTF-8, costs 2.
int estimatedTokens(const QString& text) {
    int tokens = 0;
    int wordRun = 0;
    const auto endRun = [&] {
        tokens += (wordRun + 1) / 2;
        wordRun = 0;
    };
    for (const char byte : text.toUtf8()) {
        const bool wordByte = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                              (byte >= '0' && byte <= '9');
        if (wordByte) {
            ++wordRun;
            continue;
        }
        endRun();
        ++tokens;
    }
    // A run that reaches the end of the text has no later byte to close it.
    endRun();
    return tokens;
}

QString promptFor(const QStringList& terms) {
    const QString separator = QStringLiteral(", ");
    const int separatorTokens = estimatedTokens(separator);
    QStringList chosen;
    int used = 0;
    for (const QString& term : terms) {
        // Each term after the first also pays for the ", " before it, which is 2 tokens.
        const int cost = estimatedTokens(term) + (chosen.isEmpty() ? 0 : separatorTokens);
        // Skips just this term, so a shorter one further down can still use the room left. Earlier
        // terms take precedence.
        if (used + cost > promptTokens)
            continue;
        chosen.append(term);
        used += cost;
    }
    return chosen.join(separator);
}

// The form gets no parent, so the caller owns it and must keep it alive until the request is done.
QHttpMultiPart* transcriptionForm(const QByteArray& wav, const QString& model,
                                  const QString& language, const QStringList& terms) {
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArray("form-data; name=\"file\"; filename=\"speech.wav\""));
    file.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("audio/wav"));
    file.setBody(wav);
    form->append(file);
    form->append(field("model", model.toUtf8()));
    form->append(field("language", whisperLanguage(language).toUtf8()));
    if (const QString prompt = promptFor(terms); !prompt.isEmpty())
        form->append(field("prompt", prompt.toUtf8()));
    form->append(field("response_format", "json"));
    return form;
}

// nullopt means the reply has no string "text", as when it is not JSON at all; an empty string
// means the server answered but no words remained.
std::optional<QString> transcriptionText(const QByteArray& reply) {
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    const QJsonValue text = document.object().value(QStringLiteral("text"));
    if (!text.isString())
        return std::nullopt;
    // Line breaks and control characters would become keys; the text is one run of words.
    QString words = text.toString();
    // Replaced by a space rather than removed, so the words on either side stay apart;
    // simplified() then merges the runs.
    for (QChar& c : words) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph)
            c = u' ';
    }
    return withoutNonSpeechNotes(words.simplified());
}

// Gives the first non-empty id, cut to 200 characters. A reply without a "data" list, or one that
// is not JSON, reads as an empty array and gives an empty string.
QString firstModel(const QByteArray& reply) {
    const QJsonArray models =
        QJsonDocument::fromJson(reply).object().value(QStringLiteral("data")).toArray();
    for (const QJsonValue& model : models) {
        const QString id = model.toObject().value(QStringLiteral("id")).toString();
        if (!id.isEmpty())
            return id.left(200);
    }
    return {};
}

} // namespace Parlo::WhisperProtocol
