#pragma once

#include <QString>
#include <QUrl>

namespace Parlo::ModelRuntimeAddress {

// The runtime's address as Ollama's own OLLAMA_HOST gives it ("127.0.0.1:11500",
// "http://localhost:11500", "0.0.0.0:11500" for a runtime listening everywhere), or the
// default address when it is unset. Only plain http on this machine is accepted: anything else
// gives the default address, so transcripts never leave the computer.
QUrl fromHostSetting(const QString& setting);
QUrl fromEnvironment();

} // namespace Parlo::ModelRuntimeAddress
