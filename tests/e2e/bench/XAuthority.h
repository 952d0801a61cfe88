#pragma once

#include <QByteArray>
#include <QString>

namespace ParloBench {

// Writes an Xauthority file holding one MIT-MAGIC-COOKIE-1 entry for any host and any display
// number (family "wild"), so the file can be written before the X server picks its display.
// Throws BenchError when the file cannot be written.
void writeWildcardXAuthority(const QString& path, const QByteArray& cookie);

} // namespace ParloBench
