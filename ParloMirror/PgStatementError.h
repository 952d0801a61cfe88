#pragma once

#include "ParloCore/dictation/ServiceError.h"

namespace ParloCore {

// A statement the server answered with an error, with the error's SQLSTATE code.
class PgStatementError : public ServiceError {
public:
    PgStatementError(QString description, QString sqlState)
        : ServiceError(std::move(description))
        , sqlState_(std::move(sqlState)) {}

    const QString& sqlState() const { return sqlState_; }

    // Whether the server refused the data itself (a data exception, a broken constraint, a
    // value beyond a limit), so sending the same again would fail again. Other errors
    // (a conflict, a cancelled statement, a server shutting down) may pass.
    bool refusesData() const {
        return sqlState_.startsWith(QStringLiteral("22")) ||
               sqlState_.startsWith(QStringLiteral("23")) ||
               sqlState_.startsWith(QStringLiteral("54"));
    }

private:
    QString sqlState_;
};

} // namespace ParloCore
