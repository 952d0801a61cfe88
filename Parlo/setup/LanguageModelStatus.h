#pragma once

#include "ModelAvailability.h"

#include <QCoro/QCoroTask>
#include <QObject>

namespace Parlo {

// The local language model as the Setup window sees it: its availability and fetching the
// model when the runtime has none. Main thread only.
class LanguageModelStatus : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The last known answer; never waits.
    virtual ModelAvailability::Kind availability() = 0;
    // Asks the runtime again; returns when availability() is up to date. Never throws.
    virtual QCoro::Task<> refresh() = 0;
    // Fetches the model, reporting pullProgress, then refreshes. Throws ServiceError.
    virtual QCoro::Task<> pullModel() = 0;
    virtual bool isPulling() const = 0;

signals:
    void availabilityChanged();
    // From 0 to 1.
    void pullProgress(double fraction);
    void pullingChanged();
};

} // namespace Parlo
