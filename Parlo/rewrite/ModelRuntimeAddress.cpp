/*
 * Chooses the runtime's base URL from a setting, which fromEnvironment() reads from OLLAMA_HOST,
 * and falls back to the default of LocalModelOptions.
 */
#include "ModelRuntimeAddress.h"

#include "LocalModelOptions.h"
#include "LoopbackAddress.h"

#include <optional>

namespace Parlo::ModelRuntimeAddress {
namespace {

QUrl defaultAddress() {
    return LocalModelOptions().baseUrl;
}

// The address the setting names, or nothing when it names none this program may use.
std::optional<QUrl> usableAddress(const QString& trimmed) {
    return LoopbackAddress::parse(trimmed, LocalModelOptions::defaultPort);
}

} // namespace

QUrl fromHostSetting(const QString& setting) {
    const QString trimmed = setting.trimmed();
    if (trimmed.isEmpty())
        return defaultAddress();
    return usableAddress(trimmed).value_or(defaultAddress());
}

QUrl fromEnvironment() {
    const QString setting = qEnvironmentVariable("OLLAMA_HOST").trimmed();
    // Only a setting that is present but unusable is worth a warning; an unset or blank one is the
    // normal case. fromHostSetting() then parses it again and makes the same choice.
    if (!setting.isEmpty() && !usableAddress(setting)) {
        qWarning("OLLAMA_HOST names no usable address on this computer; using %s instead",
                 qPrintable(defaultAddress().toString()));
    }
    return fromHostSetting(setting);
}

} // namespace Parlo::ModelRuntimeAddress
