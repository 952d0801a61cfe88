#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>
#include <functional>

namespace Parlo {

// The recognition languages: which exist, which are installed, and installing one. Languages
// are BCP 47 identifiers ("en-US"). Main thread only.
class LanguageInventory {
public:
    // A download's progress, from 0 to 1.
    using Progress = std::function<void(double fraction)>;

    virtual ~LanguageInventory() = default;

    virtual QCoro::Task<QStringList> supportedLanguages() = 0;
    virtual QCoro::Task<QStringList> installedLanguages() = 0;
    // Installs what the language needs; returns at once when it is installed already.
    // Throws ServiceError with a user-facing description.
    virtual QCoro::Task<> download(QString identifier, Progress progress) = 0;
};

} // namespace Parlo
