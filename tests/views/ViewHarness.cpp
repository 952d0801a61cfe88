/*
 * Passes the calls of QML tests on to the fakes behind the controller. Most calls just set a value
 * that a fake holds; dictate, press and finishRewrite drive the flow itself. Changes of block or
 * availability also refresh the view model.
 */
#include "ViewHarness.h"

using ParloCore::InsertionBlock;
using ParloCore::RewriteAvailability;

ViewHarness::ViewHarness(QObject* parent)
    : QObject(parent)
    , viewModel_(*harness_.controller, [this] { ++grantRequests_; }) {
    harness_.review = true;
}

void ViewHarness::dictate() {
    harness_.dictate();
}

void ViewHarness::press() {
    harness_.controller->press();
}

void ViewHarness::setRewrite(const QString& key, const QString& text) {
    harness_.rewriter->results.insert(key, text);
}

void ViewHarness::setRewriteError(const QString& message) {
    harness_.rewriter->error = message;
}

void ViewHarness::holdRewrites(bool hold) {
    harness_.rewriter->holdRewrites = hold;
}

void ViewHarness::finishRewrite(const QString& text) {
    if (harness_.rewriter->pendingRewrites.empty())
        return;
    // Held rewrites finish in the order they were queued. The entry leaves the queue before it is
    // resolved, so code resumed by the result does not find it there.
    ParloCore::Deferred<QString> pending = harness_.rewriter->pendingRewrites.front();
    harness_.rewriter->pendingRewrites.pop_front();
    pending.resolve(text);
}

// A name that is not listed clears the block just as "" does, so a misspelt one goes unnoticed.
void ViewHarness::setBlock(const QString& block) {
    std::optional<InsertionBlock>& current = harness_.inserter->block;
    if (block == QLatin1String("accessibilityMissing"))
        current = InsertionBlock::accessibilityMissing;
    else if (block == QLatin1String("secureField"))
        current = InsertionBlock::secureField;
    else if (block == QLatin1String("noFocusedField"))
        current = InsertionBlock::noFocusedField;
    else
        current.reset();
    viewModel_.refreshServices();
}

void ViewHarness::setUnavailable(const QString& reason) {
    harness_.rewriter->availabilityValue =
        reason.isEmpty() ? RewriteAvailability::yes() : RewriteAvailability::unavailable(reason);
    viewModel_.refreshServices();
}

void ViewHarness::setStopError(const QString& message) {
    harness_.input->stopError = message;
}
