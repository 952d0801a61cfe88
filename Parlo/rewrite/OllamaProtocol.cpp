/*
 * Writes the JSON bodies of requests to the runtime and reads those of its answers. The readers
 * report unusable input through an empty result instead of throwing, and the caller chooses the
 * failure.
 */
#include "OllamaProtocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Parlo {

namespace {

// Broken JSON and valid JSON that is no object, such as an array, both give nothing.
std::optional<QJsonObject> parseObject(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QJsonObject message(const QString& role, const QString& content) {
    return QJsonObject{{QStringLiteral("role"), role}, {QStringLiteral("content"), content}};
}

} // namespace

QByteArray OllamaProtocol::chatRequest(const QString& model, const QString& instructions,
                                       const QString& transcript) {
    const QJsonObject request{
        {QStringLiteral("model"), model},
        {QStringLiteral("messages"), QJsonArray{message(QStringLiteral("system"), instructions),
                                                message(QStringLiteral("user"), transcript)}},
        {QStringLiteral("stream"), false},
    };
    return QJsonDocument(request).toJson(QJsonDocument::Compact);
}

QByteArray OllamaProtocol::pullRequest(const QString& model) {
    const QJsonObject request{{QStringLiteral("model"), model}, {QStringLiteral("stream"), true}};
    return QJsonDocument(request).toJson(QJsonDocument::Compact);
}

// {"models":[]} gives an empty list, meaning nothing is installed, while a missing or non-array
// "models" gives nothing. Entries without a name are skipped, so [{"name":"a"},{}] gives just "a".
std::optional<QStringList> OllamaProtocol::installedModels(const QByteArray& body) {
    const auto object = parseObject(body);
    if (!object || !object->value(QStringLiteral("models")).isArray())
        return std::nullopt;
    QStringList names;
    for (const QJsonValue& model : object->value(QStringLiteral("models")).toArray()) {
        const QString name = model.toObject().value(QStringLiteral("name")).toString();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

std::optional<QString> OllamaProtocol::chatAnswer(const QByteArray& body) {
    const auto object = parseObject(body);
    if (!object)
        return std::nullopt;
    const QJsonValue content =
        object->value(QStringLiteral("message")).toObject().value(QStringLiteral("content"));
    // A missing "message" ends up here too, since toObject() then gives an empty object. An empty
    // string counts as an answer.
    if (!content.isString())
        return std::nullopt;
    return content.toString();
}

// Empty when the body is no object or "error" is missing or no string, so callers can treat empty
// as "no error reported".
QString OllamaProtocol::errorMessage(const QByteArray& body) {
    const auto object = parseObject(body);
    return object ? object->value(QStringLiteral("error")).toString() : QString();
}

} // namespace Parlo
