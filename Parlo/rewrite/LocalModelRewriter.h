#pragma once

#include "LocalModelOptions.h"
#include "ParloCore/dictation/Deferred.h"
#include "ParloCore/dictation/Rewriter.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

class QNetworkReply;
class QNetworkRequest;

namespace Parlo {

// Rewrites transcripts with a small model served by a local Ollama runtime on the loopback
// interface. Availability is answered from a cached state that background probes keep fresh:
// one at construction, one after every failed rewrite, one whenever availability() is asked
// and the cached answer is older than the refresh interval, and one every refresh interval
// while some view watches it. Lives on the main thread.
class LocalModelRewriter : public QObject, public ParloCore::Rewriter {
    Q_OBJECT

public:
    enum class UnavailableReason {
        deviceNotEligible,           // no runtime is installed and none answers
        appleIntelligenceNotEnabled, // a runtime is installed but does not answer
        modelNotReady,               // the runtime answers; no preferred model is pulled yet
        other,                       // the runtime answers in a way that cannot be used
    };
    Q_ENUM(UnavailableReason)

    // Gives the instruction text of a style key; called at every rewrite.
    using StyleInstructionResolver = std::function<QString(const QString& key)>;

    // Throws std::invalid_argument when `options.baseUrl` is not plain http on a loopback
    // address.
    explicit LocalModelRewriter(StyleInstructionResolver resolveStyleInstruction,
                                LocalModelOptions options = {}, QObject* parent = nullptr);
    // Abandons the requests in flight: their tasks fail at once.
    ~LocalModelRewriter() override;

    ParloCore::RewriteAvailability availability() override;
    QCoro::Task<QString> rewriteText(QString text, QString styleKey, QStringList terms) override;

    static QString reasonText(UnavailableReason reason);
    // Absent while available; never probes.
    std::optional<UnavailableReason> unavailableReason() const { return reason_; }
    // The installed model rewrites use; empty while unavailable.
    QString model() const { return model_; }

    // Probes the runtime now (or joins the probe in flight) and returns when the cached state
    // is updated. Never throws.
    QCoro::Task<> refresh();
    // While at least one watcher is registered, availability is probed every refresh interval.
    void beginWatching();
    void endWatching();

    // Pulls the first preferred model, reporting pullProgress along the way, then refreshes
    // availability. A second call while a pull runs joins it. Throws ServiceError.
    QCoro::Task<> pullModel();
    bool isPulling() const { return pulling_.has_value(); }

signals:
    void availabilityChanged();
    // From 0 to 1, never decreasing within one pull.
    void pullProgress(double fraction);
    void pullingChanged();

private:
    ParloCore::RewriteAvailability currentAvailability() const;
    void setState(std::optional<UnavailableReason> reason, const QString& model);
    QNetworkRequest jsonRequest(const char* path) const;

    ParloCore::Deferred<> startProbe();
    void refreshInBackground();
    QCoro::Task<> runProbe(ParloCore::Deferred<> done);
    void applyProbe(QNetworkReply& reply);

    ParloCore::Deferred<> startPull();
    QCoro::Task<> runPull(ParloCore::Deferred<> done);
    QCoro::Task<> pull(QString model);

    StyleInstructionResolver resolveStyleInstruction_;
    LocalModelOptions options_;
    QNetworkAccessManager manager_;
    QTimer watchTimer_;
    int watchers_ = 0;
    std::optional<UnavailableReason> reason_;
    QString model_;
    std::optional<ParloCore::Deferred<>> probing_;
    std::optional<ParloCore::Deferred<>> pulling_;
    QElapsedTimer sinceProbe_;
    bool stopping_ = false;
};

} // namespace Parlo
