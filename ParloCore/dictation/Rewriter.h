#pragma once

#include "RewriteAvailability.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace ParloCore {

// The on-device rewrite of a transcript in a style.
class Rewriter {
public:
    virtual ~Rewriter() = default;

    // Answers at once from what is known; never blocks.
    virtual RewriteAvailability availability() = 0;
    // `styleKey` is never "literal". Throws ServiceError.
    virtual QCoro::Task<QString> rewriteText(QString text, QString styleKey, QStringList terms) = 0;
};

} // namespace ParloCore
