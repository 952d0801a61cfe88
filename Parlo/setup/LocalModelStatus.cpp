/*
 * Presents the rewriter to Setup through the general status interface. It holds no state of its
 * own: questions and requests go to the rewriter, and the rewriter's signals are passed on as this
 * object's signals.
 */
#include "LocalModelStatus.h"

#include "Parlo/rewrite/LocalModelRewriter.h"

namespace Parlo {

// The rewriter is kept by reference and must outlive this object.
LocalModelStatus::LocalModelStatus(LocalModelRewriter& rewriter, QObject* parent)
    : LanguageModelStatus(parent)
    , rewriter_(rewriter) {
    connect(&rewriter, &LocalModelRewriter::availabilityChanged, this,
            &LanguageModelStatus::availabilityChanged);
    connect(&rewriter, &LocalModelRewriter::pullProgress, this, &LanguageModelStatus::pullProgress);
    connect(&rewriter, &LocalModelRewriter::pullingChanged, this,
            &LanguageModelStatus::pullingChanged);
}

ModelAvailability::Kind LocalModelStatus::availability() {
    using Reason = LocalModelRewriter::UnavailableReason;
    using Kind = ModelAvailability::Kind;
    // Asking also starts a probe in the background when the cached answer is old.
    if (rewriter_.availability().available)
        return Kind::available;
    // Reached only when the model is unavailable. A missing reason counts as other, so the switch
    // has a value in every case.
    switch (rewriter_.unavailableReason().value_or(Reason::other)) {
    case Reason::deviceNotEligible:
        return Kind::deviceNotEligible;
    case Reason::appleIntelligenceNotEnabled:
        return Kind::appleIntelligenceNotEnabled;
    case Reason::modelNotReady:
        return Kind::modelNotReady;
    case Reason::other:
        // Leaves for the shared return below, which also catches a value outside the listed cases.
        break;
    }
    return Kind::other;
}

QCoro::Task<> LocalModelStatus::refresh() {
    co_await rewriter_.refresh();
}

QCoro::Task<> LocalModelStatus::pullModel() {
    co_await rewriter_.pullModel();
}

bool LocalModelStatus::isPulling() const {
    return rewriter_.isPulling();
}

} // namespace Parlo
