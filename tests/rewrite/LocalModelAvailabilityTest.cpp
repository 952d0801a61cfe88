/*
 * Checks how LocalModelRewriter turns the runtime's answer to /api/tags into an availability, a
 * reason, a text for the user and a chosen model. A fake runtime plays the server, and
 * makeRewriter returns once a first probe is done, so a test can read the state straight away. The
 * later tests change the runtime behind a live rewriter and count requests, to pin down when it
 * answers from its cache and when it probes again.
 */
#include "RewriterHarness.h"

#include <QSignalSpy>

using Reason = Parlo::LocalModelRewriter::UnavailableReason;
using ParloTesting::FakeModelRuntime;

class LocalModelAvailabilityTest : public RewriterHarness {};

TEST_F(LocalModelAvailabilityTest, EachStateOfTheRuntimeHasItsReason) {
    struct Case {
        const char* name;
        bool installed;
        std::function<void(FakeModelRuntime&)> setUp;
        // Empty means available: the loop derives the expected flag from it, so a case cannot
        // contradict itself.
        std::optional<Reason> reason;
        QString text;
        QString model;
    };
    const QString notInstalled = QStringLiteral("No local language model is installed");
    const QString off = QStringLiteral("The local language model is off");
    const QString downloading = QStringLiteral("The language model is still downloading");
    const QString unavailable = QStringLiteral("Rewrite is unavailable");
    const Case cases[] = {
        {"nothing installed, nothing answers",
         false,
         [](auto& r) { r.stop(); },
         Reason::deviceNotEligible,
         notInstalled,
         {}},
        {"installed, not running",
         true,
         [](auto& r) { r.stop(); },
         Reason::appleIntelligenceNotEnabled,
         off,
         {}},
        {"no model pulled",
         true,
         [](auto& r) { r.setInstalledModels({}); },
         Reason::modelNotReady,
         downloading,
         {}},
        {"only other models",
         true,
         [](auto& r) {
             // A list that holds only unsuitable models gives the same result as an empty one.
             r.setInstalledModels({"mistral:7b", "llama3.1:8b"});
         },
         Reason::modelNotReady,
         downloading,
         {}},
        {"runtime error",
         true,
         [](auto& r) {
             // A runtime that answers with an error is kept apart from one that does not answer:
             // this is "other", not "off".
             r.respond("GET", "/api/tags", {500, R"({"error":"disk full"})"});
         },
         Reason::other,
         unavailable,
         {}},
        {"not a model list",
         true,
         [](auto& r) {
             // Status 200 alone is not enough; a body that cannot be read as a model list also
             // ends as "other".
             r.respond("GET", "/api/tags", {200, "<html>"});
         },
         Reason::other,
         unavailable,
         {}},
        {"answering without being installed here", false,
         [](auto& r) {
             // Covers two rules. A runtime that answers counts as available even though it is not
             // installed here, and llama3.2:1b is chosen although gemma2:2b comes first, so the
             // order of the list does not decide.
             r.setInstalledModels({"gemma2:2b", "llama3.2:1b"});
         },
         std::nullopt, QString(), "llama3.2:1b"},
    };
    for (const Case& c : cases) {
        // A new runtime for each case keeps one case's stopped state or canned response from
        // reaching the next. The options must then point at it instead of the harness's shared
        // one.
        FakeModelRuntime fake;
        c.setUp(fake);
        runtimeInstalled = c.installed;
        Parlo::LocalModelOptions options = this->options();
        options.baseUrl = fake.baseUrl();
        auto rewriter = makeRewriter(options);
        const ParloCore::RewriteAvailability availability = rewriter->availability();
        EXPECT_EQ(availability.available, !c.reason) << c.name;
        EXPECT_EQ(availability.reason, c.text) << c.name;
        EXPECT_EQ(rewriter->unavailableReason(), c.reason) << c.name;
        EXPECT_EQ(rewriter->model(), c.model) << c.name;
    }
}

TEST_F(LocalModelAvailabilityTest, ARuntimeThatNeverAnswersCountsAsOff) {
    // The last value makes the runtime accept the request and hold back any reply, so only the
    // probe timeout can end the wait.
    runtime.respond("GET", "/api/tags", {200, "", {}, false});
    Parlo::LocalModelOptions options = this->options();
    options.probeTimeout = std::chrono::milliseconds(100);
    auto rewriter = makeRewriter(options);
    EXPECT_EQ(rewriter->availability().reason, "The local language model is off");
}

TEST_F(LocalModelAvailabilityTest, AnswersFromTheCacheWhileAProbeIsStillOut) {
    runtime.setInstalledModels({QStringLiteral("llama3.2:1b")});
    Parlo::LocalModelOptions options = this->options();
    // With an interval of 0 the cached answer is out of date at once, so the next call to
    // availability starts a probe. The long timeout keeps that probe open throughout the loop
    // below.
    options.refreshInterval = std::chrono::milliseconds(0);
    options.probeTimeout = std::chrono::milliseconds(5000);
    auto rewriter = makeRewriter(options);
    // From now on the runtime takes every connection and never answers.
    runtime.respond("GET", "/api/tags", {200, "", {}, false});
    // The probe made while the rewriter was created is already in this count, so later checks
    // compare against it.
    const size_t probes = runtime.requestsTo("/api/tags").size();

    EXPECT_EQ(rewriter->availability(), ParloCore::RewriteAvailability::yes());
    ASSERT_TRUE(
        processEventsUntil([&] { return runtime.requestsTo("/api/tags").size() > probes; }));
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(rewriter->availability().available);
    // A hundred calls with an outdated cache add nothing while one probe is out. Starting a probe
    // on each call would have added about a hundred more.
    EXPECT_EQ(runtime.requestsTo("/api/tags").size(), probes + 1);
}

TEST_F(LocalModelAvailabilityTest, WatchingKeepsTheAnswerFreshAndSignalsChanges) {
    runtime.setInstalledModels({QStringLiteral("gemma2:2b")});
    Parlo::LocalModelOptions options = this->options();
    options.refreshInterval = std::chrono::milliseconds(20);
    auto rewriter = makeRewriter(options);
    QSignalSpy changes(rewriter.get(), &Parlo::LocalModelRewriter::availabilityChanged);

    // Watching is counted: two begins need two ends, and the first end below must leave the probes
    // running.
    rewriter->beginWatching();
    rewriter->beginWatching();
    runtime.setInstalledModels({});
    // Probes repeat every 20 ms, but the signal may come only when the answer changes. Removing
    // the model gives the first signal and restoring it the second.
    ASSERT_TRUE(processEventsUntil([&] { return changes.count() == 1; }));
    EXPECT_EQ(rewriter->unavailableReason(), Reason::modelNotReady);
    runtime.setInstalledModels({QStringLiteral("gemma2:2b")});
    ASSERT_TRUE(processEventsUntil([&] { return changes.count() == 2; }));
    EXPECT_TRUE(rewriter->availability().available);
    EXPECT_EQ(rewriter->model(), "gemma2:2b");

    rewriter->endWatching();
    const size_t whileOneWatches = runtime.requestsTo("/api/tags").size();
    ASSERT_TRUE(processEventsUntil(
        [&] { return runtime.requestsTo("/api/tags").size() > whileOneWatches + 2; }));
    rewriter->endWatching();
    // The count is taken after a complete refresh, so that a probe under way when watching ended
    // is not mistaken for a new one.
    QCoro::waitFor(rewriter->refresh());
    const size_t afterWatching = runtime.requestsTo("/api/tags").size();
    QDeadlineTimer settle(200);
    // Events have to be processed, or a leftover timer could not fire and the check would pass for
    // the wrong reason. 200 ms is room for about ten probes at the 20 ms interval.
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(runtime.requestsTo("/api/tags").size(), afterWatching);
}
