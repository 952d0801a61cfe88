#pragma once

#include <QString>
#include <stdexcept>

namespace ParloBench {

// Thrown by every bench operation that cannot do what it was asked; the message says why and,
// where a bench program failed, ends with the tail of that program's log.
class BenchError : public std::runtime_error {
public:
    explicit BenchError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

} // namespace ParloBench
