#pragma once

#include "ParloCore/dictation/InsertionStop.h"

#include <QString>
#include <exception>

namespace Parlo {

// Thrown by a typer that stopped inside a chunk: `typed` is the part of the chunk that went out
// before, `reason` why the rest did not.
class TypingStopped final : public std::exception {
public:
    TypingStopped(QString typed, ParloCore::InsertionStop reason)
        : typed_(std::move(typed))
        , reason_(reason) {}

    const QString& typed() const { return typed_; }
    ParloCore::InsertionStop reason() const { return reason_; }
    const char* what() const noexcept override { return "typing stopped inside a chunk"; }

private:
    QString typed_;
    ParloCore::InsertionStop reason_;
};

} // namespace Parlo
