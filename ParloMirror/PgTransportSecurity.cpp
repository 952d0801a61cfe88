#include "PgTransportSecurity.h"

#include "PgServiceFile.h"

#include <QStringList>

namespace ParloCore {

namespace {
const QString verifyFull = QStringLiteral("verify-full");

bool isLocalHost(const QString& host) {
    return host.isEmpty() || host.startsWith(u'/') || host.startsWith(u'@') ||
           host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ||
           host.startsWith(QStringLiteral("127.")) || host == QStringLiteral("::1");
}

// The first of the service's value and the environment variable that is set.
QString setting(const QHash<QString, QString>& service, const QString& key, const char* variable) {
    return service.contains(key) ? service.value(key) : qEnvironmentVariable(variable);
}
} // namespace

bool PgTransportSecurity::isOnThisComputer(const QString& hosts) {
    for (const QString& host : hosts.split(u',')) {
        if (!isLocalHost(host.trimmed()))
            return false;
    }
    return true;
}

PgTransportSecurity PgTransportSecurity::forService(const QString& service) {
    const QHash<QString, QString> values = PgServiceFile::values(
        service, {QStringLiteral("host"), QStringLiteral("hostaddr"), QStringLiteral("sslmode")});
    const QString chosen = setting(values, QStringLiteral("sslmode"), "PGSSLMODE");
    if (!chosen.isEmpty())
        return {chosen, false};
    // libpq connects to hostaddr when it is given, else to host.
    const QString hostaddr = setting(values, QStringLiteral("hostaddr"), "PGHOSTADDR");
    const QString host =
        hostaddr.isEmpty() ? setting(values, QStringLiteral("host"), "PGHOST") : hostaddr;
    if (isOnThisComputer(host))
        return {QStringLiteral("prefer"), false};
    return {verifyFull, true};
}

QByteArray PgTransportSecurity::connectionParameters(const QString& service) const {
    QByteArray parameters = QByteArrayLiteral("service=") + service.toUtf8();
    if (imposed)
        parameters += QByteArrayLiteral(" sslmode=") + sslMode.toUtf8();
    return parameters;
}

} // namespace ParloCore
