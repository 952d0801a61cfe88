#pragma once

#include <QString>
#include <exception>

namespace ParloCore {

// The failure of a service operation. `description` is user-facing and shown as it is,
// or after a fixed prefix such as "Couldn't start listening: ".
class ServiceError : public std::exception {
public:
    explicit ServiceError(QString description)
        : description_(std::move(description))
        , utf8_(description_.toUtf8()) {}

    const QString& description() const { return description_; }
    const char* what() const noexcept override { return utf8_.constData(); }

    // The description of any exception: a ServiceError's own, otherwise what() as text.
    static QString describe(const std::exception_ptr& error);

private:
    QString description_;
    QByteArray utf8_;
};

} // namespace ParloCore
