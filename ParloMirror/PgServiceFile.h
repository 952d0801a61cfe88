#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace ParloCore {

// The libpq connection service files: the user's ($PGSERVICEFILE, else ~/.pg_service.conf)
// and the system's ($PGSYSCONFDIR/pg_service.conf, else the one Debian's libpq reads).
class PgServiceFile {
public:
    // Whether either file has a section named `service`.
    static bool defines(const QString& service);
    // The values of `keys` in the section of the first file that defines `service` (the
    // user's before the system's, as libpq reads them). Other keys, among them any password,
    // are never read.
    static QHash<QString, QString> values(const QString& service, const QStringList& keys);
};

} // namespace ParloCore
