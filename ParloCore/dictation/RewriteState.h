#pragma once

#include <QString>

namespace ParloCore {

// Progress and result of the rewrite of the transcript under review.
// `text` is the rewrite for `done` and the message for `failed`; empty otherwise.
struct RewriteState {
    enum class Kind { none, rewriting, done, failed };

    Kind kind = Kind::none;
    QString text;

    static RewriteState none() { return {}; }
    static RewriteState rewriting() { return {Kind::rewriting, {}}; }
    static RewriteState done(QString rewritten) { return {Kind::done, std::move(rewritten)}; }
    static RewriteState failed(QString message) { return {Kind::failed, std::move(message)}; }

    bool isDone() const { return kind == Kind::done; }
    bool operator==(const RewriteState&) const = default;
};

} // namespace ParloCore
