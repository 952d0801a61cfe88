#include "WhisperProtocol.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace Parlo::WhisperProtocol {

namespace {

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
    static const QRegularExpression onlyNotes(
        QStringLiteral(R"(^(?:\s*(?:\[[^\[\]]*\]|\([^()]*\))[\s.,;:!?]*)+$)"));
    static const QRegularExpression squareNote(
        QStringLiteral(R"((?:^|(?<=\s))\[[^\[\]]*\](?=\s|$))"));
    if (onlyNotes.match(words).hasMatch())
        return {};
    return QString(words).remove(squareNote).simplified();
}

} // namespace

QString whisperLanguage(const QString& bcp47) {
    return bcp47.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
}

QString promptFor(const QStringList& terms) {
    return terms.join(QStringLiteral(", "));
}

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
    if (!terms.isEmpty())
        form->append(field("prompt", promptFor(terms).toUtf8()));
    form->append(field("response_format", "json"));
    return form;
}

std::optional<QString> transcriptionText(const QByteArray& reply) {
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    const QJsonValue text = document.object().value(QStringLiteral("text"));
    if (!text.isString())
        return std::nullopt;
    // Line breaks and control characters would become keys; the text is one run of words.
    QString words = text.toString();
    for (QChar& c : words) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph)
            c = u' ';
    }
    return withoutNonSpeechNotes(words.simplified());
}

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
