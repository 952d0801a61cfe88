#pragma once

#include <QByteArray>
#include <QString>

namespace ParloCore {

// How the connection to the mirror's database is protected. A database on this computer (a
// Unix socket, localhost or a loopback address) is reached as libpq decides. For any other
// host the server's certificate and name must check out (`sslmode=verify-full`, which wants
// the issuing certificate in ~/.postgresql/root.crt), unless the user chose a mode
// explicitly: `sslmode` in the service's section, or PGSSLMODE.
struct PgTransportSecurity {
    // The sslmode in use: the user's, "verify-full" when imposed, else libpq's default
    // "prefer".
    QString sslMode;
    bool imposed = false;
    // The root certificate file the mode needs to verify the server but that does not exist
    // (sslrootcert of the service, else PGSSLROOTCERT, else ~/.postgresql/root.crt); empty
    // when the mode verifies nothing or the file is there.
    QString missingRootCertificate;

    static PgTransportSecurity forService(const QString& service);
    // Whether every host of a libpq host setting (comma-separated) is this computer.
    static bool isOnThisComputer(const QString& hosts);
    // The connection parameters for libpq.
    QByteArray connectionParameters(const QString& service) const;
};

} // namespace ParloCore
