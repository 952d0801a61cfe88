#include "PgTransportSecurity.h"

#include "PgServiceFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <arpa/inet.h>
#include <cstring>

namespace ParloCore {

namespace {
const QString verifyFull = QStringLiteral("verify-full");

// Whether `host` is written as a loopback address: 127.0.0.0/8, ::1, or 127.0.0.0/8 mapped into
// IPv6. Anything that is not an address in standard notation is a name.
bool isLoopbackAddress(const QString& host) {
    const QByteArray text = host.toLatin1();
    in_addr v4{};
    if (inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.constData(), &v6) != 1)
        return false;
    static const unsigned char mappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(v6.s6_addr, mappedPrefix, sizeof mappedPrefix) == 0)
        return v6.s6_addr[12] == 127;
    return IN6_IS_ADDR_LOOPBACK(&v6);
}

// A Unix socket directory, an abstract socket, the name reserved for the loopback interface, or
// a loopback address.
bool isLocalHost(const QString& host) {
    return host.isEmpty() || host.startsWith(u'/') || host.startsWith(u'@') ||
           host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ||
           isLoopbackAddress(host);
}

// The first of the service's value and the environment variable that is set.
QString setting(const QHash<QString, QString>& service, const QString& key, const char* variable) {
    // A key present in the section wins even if its value is empty.
    return service.contains(key) ? service.value(key) : qEnvironmentVariable(variable);
}
bool verifiesServer(const QString& mode) {
    return mode == verifyFull || mode == QStringLiteral("verify-ca");
}

QString rootCertificateMissingFor(const QHash<QString, QString>& service, const QString& mode) {
    if (!verifiesServer(mode))
        return {};
    QString path = setting(service, QStringLiteral("sslrootcert"), "PGSSLROOTCERT");
    // libpq 16 and later read "system" as the system's certificate store.
    if (path == QStringLiteral("system"))
        return {};
    if (path.isEmpty())
        path = QDir::home().filePath(QStringLiteral(".postgresql/root.crt"));
    return QFileInfo::exists(path) ? QString() : path;
}
} // namespace

bool PgTransportSecurity::isOnThisComputer(const QString& hosts) {
    // One remote host is enough: localhost,db gives false. An unset setting splits into one empty
    // host and counts as local.
    for (const QString& host : hosts.split(u',')) {
        if (!isLocalHost(host.trimmed()))
            return false;
    }
    return true;
}

PgTransportSecurity PgTransportSecurity::forService(const QString& service) {
    const QHash<QString, QString> values =
        PgServiceFile::values(service, {QStringLiteral("host"), QStringLiteral("hostaddr"),
                                        QStringLiteral("sslmode"), QStringLiteral("sslrootcert")});
    PgTransportSecurity security;
    security.sslMode = setting(values, QStringLiteral("sslmode"), "PGSSLMODE");
    if (security.sslMode.isEmpty()) {
        // libpq connects to hostaddr when it is given, else to host.
        const QString hostaddr = setting(values, QStringLiteral("hostaddr"), "PGHOSTADDR");
        const QString host =
            hostaddr.isEmpty() ? setting(values, QStringLiteral("host"), "PGHOST") : hostaddr;
        // For host db with no mode set, imposed is true and sslMode is verify-full; for localhost
        // they are false and prefer.
        security.imposed = !isOnThisComputer(host);
        security.sslMode = security.imposed ? verifyFull : QStringLiteral("prefer");
    }
    security.missingRootCertificate = rootCertificateMissingFor(values, security.sslMode);
    return security;
}

QByteArray PgTransportSecurity::connectionParameters(const QString& service) const {
    QByteArray parameters = QByteArrayLiteral("service=") + service.toUtf8();
    // Only an imposed mode is written out; a mode the user chose is found by libpq itself in the
    // section or the environment.
    if (imposed)
        parameters += QByteArrayLiteral(" sslmode=") + sslMode.toUtf8();
    return parameters;
}

} // namespace ParloCore
