#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

namespace ParloCore::Testing {

// A private PostgreSQL server for tests and benchmarks: a new cluster in a temporary folder,
// listening on 127.0.0.1 at a free port and on a socket in that folder, with password
// authentication for the user "parlo". When run as root the server runs as "nobody". The
// server is killed by process group at destruction, even after a failed test.
class PostgresServer {
public:
    static const QString user;

    // Creates the cluster and starts the server. Throws std::runtime_error.
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // Starts the server again on the same folder and port; waits until it accepts connections.
    void start();
    // SIGKILL to the server and every process it started.
    void kill();
    bool isRunning() const;
    int port() const { return port_; }

    void createDatabase(const QString& name);
    // Writes a pg_service.conf defining `service` for `database`, and a .pgpass (mode 0600)
    // with the password, and points PGSERVICEFILE, PGPASSFILE and PGSYSCONFDIR at them.
    void defineService(const QString& service, const QString& database);
    // Points the libpq variables at files that define no service.
    void defineNoService();

    // Runs one statement on `database` and returns its rows, each value as text ("" for NULL).
    // Values are bound parameters. Throws std::runtime_error.
    QList<QStringList> execute(const QString& database, const QString& sql,
                               const QStringList& parameters = {});

private:
    QString path(const QString& name) const;
    void runAsServerUser(QProcess& process, const QString& program, const QStringList& arguments);
    QByteArray connectionParameters(const QString& database) const;

    QTemporaryDir folder_;
    QString password_;
    int port_ = 0;
    std::optional<QProcess> server_;
};

} // namespace ParloCore::Testing
