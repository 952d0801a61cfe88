#pragma once

#include <QString>
#include <QStringList>

namespace ParloTesting {

// Parlo prints nothing of its own: every line that a run of `parlo` or of the QML engine writes
// is a fault unless it is one of the platform's messages listed in PlatformMessages.cpp, which
// Parlo cannot prevent. Returns the other non-empty lines of `output`, in order.
QStringList unexpectedMessages(const QString& output);

} // namespace ParloTesting
