#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace Parlo {

// The request bodies Parlo sends to an Ollama runtime and the reading of its answers.
// Bodies are built as JSON documents, so no text inside them can change their structure.
class OllamaProtocol {
public:
    static constexpr auto tagsPath = "/api/tags";
    static constexpr auto chatPath = "/api/chat";
    static constexpr auto pullPath = "/api/pull";

    // One non-streamed chat turn with default generation options.
    static QByteArray chatRequest(const QString& model, const QString& instructions,
                                  const QString& transcript);
    // A streamed pull: the runtime answers with one JSON object per line.
    static QByteArray pullRequest(const QString& model);

    // The names of the installed models; absent when the body is not a model list.
    static std::optional<QStringList> installedModels(const QByteArray& body);
    // The assistant's text; absent when the body is not a chat answer.
    static std::optional<QString> chatAnswer(const QByteArray& body);
    // The runtime's {"error": "…"} message, or empty.
    static QString errorMessage(const QByteArray& body);
};

} // namespace Parlo
