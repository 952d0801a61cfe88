#pragma once

#include "Parlo/rewrite/LocalModelRewriter.h"
#include "ParloCore/dictation/ServiceError.h"
#include "fakes/FakeModelRuntime.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <gtest/gtest.h>
#include <memory>

// What a rewrite came to: the text, or the failure's description.
struct RewriteOutcome {
    std::optional<QString> text;
    QString failure;
};

// A LocalModelRewriter against a FakeModelRuntime, with a style lookup that behaves like the
// store's: a stored style first, then the built-in one, then nothing.
class RewriterHarness : public ::testing::Test {
protected:
    ParloTesting::FakeModelRuntime runtime;
    bool runtimeInstalled = true;
    QHash<QString, QString> storedStyles;
    QStringList resolvedKeys;

    static inline const QString polished = QStringLiteral(
        "Rewrite the transcript with correct punctuation, casing, and grammar, in a natural "
        "written style.");
    static inline const QString concise =
        QStringLiteral("Rewrite the transcript to be brief and to the point, preserving meaning.");

    Parlo::LocalModelOptions options() {
        Parlo::LocalModelOptions options;
        options.baseUrl = runtime.baseUrl();
        options.rewriteTimeout = std::chrono::seconds(5);
        options.probeTimeout = std::chrono::seconds(5);
        options.refreshInterval = std::chrono::hours(1);
        options.isRuntimeInstalled = [this] { return runtimeInstalled; };
        return options;
    }

    // Returns once the first probe has answered.
    std::unique_ptr<Parlo::LocalModelRewriter> makeRewriter(Parlo::LocalModelOptions options) {
        auto rewriter = std::make_unique<Parlo::LocalModelRewriter>(
            [this](const QString& key) {
                resolvedKeys.append(key);
                if (storedStyles.contains(key))
                    return storedStyles.value(key);
                if (key == QStringLiteral("polished"))
                    return polished;
                return key == QStringLiteral("concise") ? concise : QString();
            },
            std::move(options));
        QCoro::waitFor(rewriter->refresh());
        return rewriter;
    }
    std::unique_ptr<Parlo::LocalModelRewriter> makeRewriter() { return makeRewriter(options()); }

    static RewriteOutcome run(QCoro::Task<QString> task) {
        return QCoro::waitFor(outcomeOf(std::move(task)));
    }

    // The failure's description, or empty when the task succeeded.
    static QString failureOf(QCoro::Task<> task) {
        return QCoro::waitFor(descriptionOf(std::move(task)));
    }

    static bool processEventsUntil(const std::function<bool()>& condition) {
        QDeadlineTimer deadline(5000);
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return condition();
    }

    // Stores the outcome in `outcome` once the task ends.
    static QCoro::Task<> keepOutcome(QCoro::Task<QString> task,
                                     std::optional<RewriteOutcome>* outcome) {
        *outcome = co_await outcomeOf(std::move(task));
    }

private:
    static QCoro::Task<RewriteOutcome> outcomeOf(QCoro::Task<QString> task) {
        try {
            // Awaited apart: g++ 12 mishandles co_await inside a braced initialiser.
            QString text = co_await task;
            co_return RewriteOutcome{std::move(text), {}};
        } catch (const ParloCore::ServiceError& error) {
            co_return RewriteOutcome{std::nullopt, error.description()};
        }
    }

    static QCoro::Task<QString> descriptionOf(QCoro::Task<> task) {
        try {
            co_await task;
        } catch (const ParloCore::ServiceError& error) {
            co_return error.description();
        }
        co_return QString();
    }
};
