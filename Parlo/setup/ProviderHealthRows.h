#pragma once

#include "ModelAvailability.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace Parlo {

// What the health rows of Setup and of the "Dictionary & History" strip say about speech
// recognition and the local language model, so that both say the same: the badge, its kind,
// and a line that tells how to get rewriting going when it is not.
class ProviderHealthRows : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    struct Row {
        QString badge;
        QString kind;   // "good", "warn" or "neutral"
        QString detail; // empty when there is nothing to say
        bool offersModelDownload = false;

        bool operator==(const Row&) const = default;
        // badge, kind, detail (undefined when empty), offersModelDownload.
        QVariantMap toMap() const;
    };

    using QObject::QObject;

    static Row speech(bool hasLoaded, bool languageInstalled);
    static Row languageModel(ModelAvailability::Kind availability, bool pullingModel,
                             const std::optional<QString>& pullError);

    Q_INVOKABLE QVariantMap speechRow(bool hasLoaded, bool languageInstalled) const;
    // `availability` is a case name of ModelAvailability::Kind; `pullError` a string or
    // undefined.
    Q_INVOKABLE QVariantMap languageModelRow(const QString& availability, bool pullingModel,
                                             const QVariant& pullError) const;
};

} // namespace Parlo
