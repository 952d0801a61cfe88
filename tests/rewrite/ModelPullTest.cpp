#include "RewriterHarness.h"

#include <QSignalSpy>

using ParloTesting::FakeModelRuntime;

class ModelPullTest : public RewriterHarness {
protected:
    void SetUp() override { runtime.setInstalledModels({}); }
};

TEST_F(ModelPullTest, PullsTheFirstPreferredModelAndReportsProgress) {
    auto rewriter = makeRewriter();
    EXPECT_EQ(rewriter->availability().reason, "The language model is still downloading");
    runtime.respond("POST", "/api/pull", {200, R"({"status":"pulling manifest"}
{"status":"pulling aaa","digest":"sha256:aaa","total":300,"completed":0}
{"status":"pulling aaa","digest":"sha256:aaa","total":300,"completed":150}
{"status":"pulling bbb","digest":"sha256:bbb","total":300,"completed":0}
{"status":"pulling bbb","digest":"sha256:bbb","total":300,"completed":300}
{"status":"pulling aaa","digest":"sha256:aaa","total":300,"completed":300}
{"status":"verifying sha256 digest"}
{"status":"writing manifest"}
{"status":"success"}
)"});
    QSignalSpy progress(rewriter.get(), &Parlo::LocalModelRewriter::pullProgress);
    runtime.setInstalledModels({QStringLiteral("qwen2.5:1.5b-instruct")});

    EXPECT_EQ(failureOf(rewriter->pullModel()), QString());

    const auto pulls = runtime.requestsTo("/api/pull");
    ASSERT_EQ(pulls.size(), 1u);
    EXPECT_EQ(pulls[0].body, R"({"model":"qwen2.5:1.5b-instruct","stream":true})");
    std::vector<double> fractions;
    for (const QList<QVariant>& signal : progress)
        fractions.push_back(signal.at(0).toDouble());
    EXPECT_EQ(fractions, (std::vector<double>{0.0, 0.5, 0.75, 1.0}));
    EXPECT_TRUE(rewriter->availability().available);
    EXPECT_EQ(rewriter->model(), "qwen2.5:1.5b-instruct");
    EXPECT_FALSE(rewriter->isPulling());
}

TEST_F(ModelPullTest, FailedPullsSayWhy) {
    struct Case {
        const char* name;
        FakeModelRuntime::Response response;
        QString failure;
    };
    const Case cases[] = {
        {"error line",
         {200, "{\"status\":\"pulling manifest\"}\n{\"error\":\"pull model manifest: file does "
               "not exist\"}\n"},
         "The local language model failed: pull model manifest: file does not exist"},
        {"error answer",
         {500, R"({"error":"no space left on device"})"},
         "The local language model failed: no space left on device"},
        {"cut short",
         {200, "{\"status\":\"pulling manifest\"}\n"},
         "The download of the language model ended unfinished"},
    };
    auto rewriter = makeRewriter();
    for (const Case& c : cases) {
        runtime.respond("POST", "/api/pull", c.response);
        EXPECT_EQ(failureOf(rewriter->pullModel()), c.failure) << c.name;
        EXPECT_FALSE(rewriter->isPulling()) << c.name;
    }
    runtime.stop();
    EXPECT_EQ(failureOf(rewriter->pullModel()), "The local language model is off");
}

TEST_F(ModelPullTest, ASecondRequestJoinsThePullInFlight) {
    auto rewriter = makeRewriter();
    runtime.respond("POST", "/api/pull",
                    {200, "{\"status\":\"success\"}\n", std::chrono::milliseconds(50)});
    auto first = rewriter->pullModel();
    EXPECT_TRUE(rewriter->isPulling());
    EXPECT_EQ(failureOf(rewriter->pullModel()), QString());
    EXPECT_EQ(failureOf(std::move(first)), QString());
    EXPECT_EQ(runtime.requestsTo("/api/pull").size(), 1u);
}
