#pragma once

#include "ParloCore/dictation/Deferred.h"
#include "ParloCore/dictation/Rewriter.h"

#include <QMap>
#include <deque>

namespace ParloTesting {

// A rewriter that answers with `results[styleKey]` (or the text upper-cased), or fails with
// `error`. With `holdRewrites`, each call waits on a Deferred queued in `pendingRewrites`.
class FakeRewriter final : public ParloCore::Rewriter {
public:
    struct Call {
        QString text;
        QString styleKey;
        QStringList terms;
    };

    ParloCore::RewriteAvailability availability() override { return availabilityValue; }
    QCoro::Task<QString> rewriteText(QString text, QString styleKey, QStringList terms) override;

    ParloCore::RewriteAvailability availabilityValue = ParloCore::RewriteAvailability::yes();
    QMap<QString, QString> results;
    std::optional<QString> error;
    bool holdRewrites = false;
    std::deque<ParloCore::Deferred<QString>> pendingRewrites;
    std::vector<Call> calls;
};

} // namespace ParloTesting
