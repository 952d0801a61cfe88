/*
 * Turns a captured exception into text by rethrowing it and letting the order of the catch clauses
 * choose the source.
 */
#include "ServiceError.h"

namespace ParloCore {

QString ServiceError::describe(const std::exception_ptr& error) {
    try {
        // `error` must hold an exception: rethrowing a null pointer is undefined behaviour.
        std::rethrow_exception(error);
    } catch (const ServiceError& serviceError) {
        return serviceError.description();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace ParloCore
