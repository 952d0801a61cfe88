/*
 * Records each rewrite request first, then ends it by one of three routes: a held answer, a thrown
 * error or a looked-up result.
 */
#include "FakeRewriter.h"

#include "ParloCore/dictation/ServiceError.h"

namespace ParloTesting {

QCoro::Task<QString> FakeRewriter::rewriteText(QString text, QString styleKey, QStringList terms) {
    calls.push_back({text, styleKey, terms});
    // A held call reads neither `error` nor `results`: its answer is what the test settles.
    if (holdRewrites) {
        ParloCore::Deferred<QString> answer;
        pendingRewrites.push_back(answer);
        co_return co_await answer;
    }
    if (error)
        throw ParloCore::ServiceError(*error);
    co_return results.value(styleKey, text.toUpper());
}

} // namespace ParloTesting
