#pragma once

#include <QObject>
#include <QString>

namespace ParloCore {

// Progress and result of the rewrite of the transcript under review.
// `text` is the rewrite for `done` and the message for `failed`; empty otherwise.
class RewriteState {
    Q_GADGET
    Q_PROPERTY(Kind kind MEMBER kind)
    Q_PROPERTY(QString text MEMBER text)

public:
    enum class Kind { none, rewriting, done, failed };
    Q_ENUM(Kind)

    Kind kind = Kind::none;
    QString text;

    static RewriteState none() { return {}; }
    static RewriteState rewriting() { return {Kind::rewriting, {}}; }
    static RewriteState done(QString rewritten) { return {Kind::done, std::move(rewritten)}; }
    static RewriteState failed(QString message) { return {Kind::failed, std::move(message)}; }

    bool is(Kind other) const { return kind == other; }
    bool operator==(const RewriteState&) const = default;
};

} // namespace ParloCore
