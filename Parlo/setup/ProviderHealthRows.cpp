/*
 * Turns the state of speech recognition and of the language model into a badge, its kind and a
 * hint. The static functions pick a Row from typed values; the invokable ones wrap them for QML,
 * converting the arguments on the way in and the Row to a map on the way out. No state is kept
 * between calls, so views that pass the same arguments show the same row.
 */
#include "ProviderHealthRows.h"

#include <QMetaEnum>

namespace Parlo {

QVariantMap ProviderHealthRows::Row::toMap() const {
    return {{QStringLiteral("badge"), badge},
            {QStringLiteral("kind"), kind},
            {QStringLiteral("detail"), detail.isEmpty() ? QVariant() : QVariant(detail)},
            {QStringLiteral("offersModelDownload"), offersModelDownload}};
}

ProviderHealthRows::Row ProviderHealthRows::speech(bool hasLoaded, bool languageInstalled) {
    // Tested first: until the languages have been loaded, a false `languageInstalled` says nothing
    // yet.
    if (!hasLoaded)
        return {tr("Checking…"), QStringLiteral("neutral"), {}};
    if (languageInstalled)
        return {tr("Ready"), QStringLiteral("good"), {}};
    return {tr("Language not installed"), QStringLiteral("warn"),
            tr("Download the language in Setup → Language to dictate in it.")};
}

ProviderHealthRows::Row ProviderHealthRows::languageModel(ModelAvailability::Kind availability,
                                                          bool pullingModel,
                                                          const std::optional<QString>& pullError) {
    using Kind = ModelAvailability::Kind;
    const QString warn = QStringLiteral("warn");
    Row row;
    switch (availability) {
    case Kind::available:
        // Returns at once, so an error left from an earlier pull never shows beside a working
        // model.
        return {tr("Ready"), QStringLiteral("good"), {}};
    case Kind::deviceNotEligible:
        row = {tr("Not eligible"), warn,
               tr("No local language model is installed. Install a local model runtime "
                  "(Ollama) to turn rewrites on.")};
        break;
    case Kind::appleIntelligenceNotEnabled:
        row = {tr("Off"), warn,
               tr("Rewrites are off. Start the model runtime (ollama serve) to turn them on.")};
        break;
    case Kind::modelNotReady:
        // The download is offered only while none is running; the last field of the other Row
        // stays false.
        row = pullingModel
                  ? Row{tr("Downloading"), warn, tr("Rewrites start once the model is downloaded.")}
                  : Row{tr("Not installed"), warn,
                        tr("Rewrites are off. Download a model to turn them on."), true};
        break;
    case Kind::other:
        row = {tr("Unavailable"), warn,
               tr("Rewrites are off — you'll get literal transcripts only.")};
        break;
    }
    // The error replaces only the hint. For modelNotReady without a running pull, the row keeps
    // "Not installed" and its download offer, and the detail tells why the last attempt failed.
    if (pullError)
        row.detail = *pullError;
    return row;
}

QVariantMap ProviderHealthRows::speechRow(bool hasLoaded, bool languageInstalled) const {
    return speech(hasLoaded, languageInstalled).toMap();
}

QVariantMap ProviderHealthRows::languageModelRow(const QString& availability, bool pullingModel,
                                                 const QVariant& pullError) const {
    bool known = false;
    const int value = QMetaEnum::fromType<ModelAvailability::Kind>().keyToValue(
        availability.toLatin1().constData(), &known);
    // QML's undefined arrives as an invalid variant and its null as a null one; both mean no
    // error.
    const std::optional<QString> error = pullError.isValid() && !pullError.isNull()
                                             ? std::optional(pullError.toString())
                                             : std::nullopt;
    // A name that is no enumerator leaves `known` false and gives the "Unavailable" row.
    return languageModel(known ? ModelAvailability::Kind(value) : ModelAvailability::Kind::other,
                         pullingModel, error)
        .toMap();
}

} // namespace Parlo
