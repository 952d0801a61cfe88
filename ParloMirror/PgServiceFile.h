#pragma once

#include <QString>

namespace ParloCore {

// The libpq connection service files: the user's ($PGSERVICEFILE, else ~/.pg_service.conf)
// and the system's ($PGSYSCONFDIR/pg_service.conf, else the one Debian's libpq reads).
class PgServiceFile {
public:
    // Whether either file has a section named `service`. Only section names are read.
    static bool defines(const QString& service);
};

} // namespace ParloCore
