/*
 * Builds a throwaway PostgreSQL cluster, runs it as a child process and talks to it through libpq.
 * Construction prepares the folder, its owner and the password file, runs initdb and then start(),
 * in that order. After that kill() and start() can alternate, since the data folder, port and
 * password stay the same for the object's life. The service methods change environment variables
 * of the whole test process, which stay set after the object is gone.
 */
#include "PostgresServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QUuid>
#include <arpa/inet.h>
#include <csignal>
#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace ParloCore::Testing {

const QString PostgresServer::user = QStringLiteral("parlo");

namespace {
const QString binaries = QStringLiteral("/usr/lib/postgresql/15/bin/");
constexpr uid_t unprivilegedId = 65534; // nobody / nogroup

bool runningAsRoot() {
    return geteuid() == 0;
}

[[noreturn]] void fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

// Binds to port 0, which makes the kernel pick an unused port, and reads the choice back with
// getsockname(). The socket is closed so that postgres can bind the same port later.
int freePort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket < 0 || bind(socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        fail(QStringLiteral("no free port"));
    ::close(socket);
    return ntohs(address.sin_port);
}

void writeFile(const QString& path, const QByteArray& contents,
               QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) < 0)
        fail(QStringLiteral("can't write ") + path);
    file.setPermissions(permissions);
}
} // namespace

PostgresServer::PostgresServer()
    : password_(QUuid::createUuid().toString(QUuid::WithoutBraces))
    , port_(freePort()) {
    if (!folder_.isValid())
        fail(QStringLiteral("no temporary folder"));
    QDir().mkpath(path(QStringLiteral("socket")));
    // The password file keeps its creator as owner. When that is root, initdb runs as the
    // unprivileged user and can read the file only through the permission for others.
    writeFile(path(QStringLiteral("password")), password_.toUtf8(),
              QFile::ReadOwner | QFile::ReadOther | QFile::ReadGroup);
    QFile::setPermissions(folder_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadOther | QFile::ExeOther);
    // initdb creates the data folder inside this one, so its user needs write access here. The
    // data folder then belongs to the user that runs postgres, which the server insists on.
    if (runningAsRoot()) {
        for (const QString& owned : {folder_.path(), path(QStringLiteral("socket"))}) {
            if (chown(QFile::encodeName(owned).constData(), unprivilegedId, unprivilegedId) != 0)
                fail(QStringLiteral("can't hand ") + owned + QStringLiteral(" to nobody"));
        }
    }
    QProcess initdb;
    // TCP connections must give the password, while those over the local socket need none. -N
    // skips the flush to disk, which a throwaway cluster can do without.
    runAsServerUser(initdb, QStringLiteral("initdb"),
                    {QStringLiteral("-D"), path(QStringLiteral("data")), QStringLiteral("-U"), user,
                     QStringLiteral("--pwfile=") + path(QStringLiteral("password")),
                     QStringLiteral("--auth-local=trust"),
                     QStringLiteral("--auth-host=scram-sha-256"), QStringLiteral("-E"),
                     QStringLiteral("UTF8"), QStringLiteral("--no-locale"), QStringLiteral("-N")});
    if (!initdb.waitForFinished(60000) || initdb.exitCode() != 0)
        fail(QStringLiteral("initdb failed: ") + QString::fromLocal8Bit(initdb.readAll()));
    start();
}

PostgresServer::~PostgresServer() {
    kill();
}

QString PostgresServer::path(const QString& name) const {
    return QDir(folder_.path()).filePath(name);
}

// Returns once the program has started, not when it has ended. The two output channels are merged
// so that failure messages built from readAll() include what the program wrote to stderr.
void PostgresServer::runAsServerUser(QProcess& process, const QString& program,
                                     const QStringList& arguments) {
    process.setProcessChannelMode(QProcess::MergedChannels);
    // This runs in the child between fork and exec. setsid() makes the child leader of a new
    // process group whose id is its own pid, which kill() relies on. Supplementary groups and the
    // group id are dropped before the user id, because after setuid() the process would no longer
    // have the right to change them. _exit() leaves without running the exit handlers inherited
    // from the test process.
    process.setChildProcessModifier([] {
        setsid();
        if (runningAsRoot() && (setgroups(0, nullptr) != 0 || setgid(unprivilegedId) != 0 ||
                                setuid(unprivilegedId) != 0))
            _exit(127);
    });
    process.start(binaries + program, arguments);
    if (!process.waitForStarted())
        fail(QStringLiteral("can't start ") + program);
}

// Does nothing while the server runs. Otherwise a new QProcess takes the place of the old one, and
// the existing data folder is used again, so databases made earlier are still there after kill().
void PostgresServer::start() {
    if (isRunning())
        return;
    server_.emplace();
    // Turning off fsync and full_page_writes saves time. Data written before a kill() remains in
    // the operating system's cache, so it is a crash of the machine, not of the server, that could
    // lose it.
    runAsServerUser(*server_, QStringLiteral("postgres"),
                    {QStringLiteral("-D"), path(QStringLiteral("data")), QStringLiteral("-p"),
                     QString::number(port_), QStringLiteral("-k"), path(QStringLiteral("socket")),
                     QStringLiteral("-c"), QStringLiteral("listen_addresses=127.0.0.1"),
                     QStringLiteral("-c"), QStringLiteral("fsync=off"), QStringLiteral("-c"),
                     QStringLiteral("full_page_writes=off"), QStringLiteral("-c"),
                     QStringLiteral("max_connections=30")});
    // The database "postgres" exists from initdb onwards, so it can be named before a test has
    // created one of its own.
    const QByteArray parameters = connectionParameters(QStringLiteral("postgres"));
    QElapsedTimer waited;
    waited.start();
    // A server that is still starting or recovering answers the ping with a refusal, so the loop
    // tries again every 20 ms until connections are accepted.
    while (PQping(parameters.constData()) != PQPING_OK) {
        if (server_->state() != QProcess::Running || waited.elapsed() > 30000) {
            // The output has to be taken before kill(), which destroys the QProcess that holds it.
            const QString output = QString::fromLocal8Bit(server_->readAll());
            kill();
            fail(QStringLiteral("postgres did not start: ") + output);
        }
        QThread::msleep(20);
    }
}

void PostgresServer::kill() {
    if (!server_)
        return;
    const qint64 group = server_->processId();
    // A negative pid addresses the process group made by setsid(). The check matters because
    // processId() is 0 when there is no process, and signalling group 0 would hit the test process
    // itself.
    if (group > 0)
        ::kill(pid_t(-group), SIGKILL);
    // Waiting lets the QProcess notice the exit before it is destroyed, and keeps a following
    // start() from meeting the old server on the same port.
    server_->waitForFinished(10000);
    server_.reset();
}

bool PostgresServer::isRunning() const {
    return server_ && server_->state() == QProcess::Running;
}

// The values are not quoted, so a database name must hold no spaces, quotes or backslashes.
// Passing them all to one arg() call fills the places in a single pass, so a "%1" inside a value
// is not replaced.
QByteArray PostgresServer::connectionParameters(const QString& database) const {
    return QStringLiteral("host=127.0.0.1 port=%1 user=%2 dbname=%3 password=%4 "
                          "connect_timeout=5")
        .arg(QString::number(port_), user, database, password_)
        .toUtf8();
}

// An identifier can't be a bound parameter, so the name is put into the statement in double
// quotes, which keep its case. It must not contain a double quote itself.
void PostgresServer::createDatabase(const QString& name) {
    execute(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\"").arg(name));
}

void PostgresServer::defineService(const QString& service, const QString& database) {
    const QString serviceFile = path(QStringLiteral("pg_service.conf"));
    const QString passwordFile = path(QStringLiteral("pgpass"));
    writeFile(serviceFile, QStringLiteral("[%1]\nhost=127.0.0.1\nport=%2\ndbname=%3\nuser=%4\n"
                                          "connect_timeout=5\n")
                               .arg(service, QString::number(port_), database, user)
                               .toUtf8());
    // The service file carries no password, so libpq looks it up here by host, port, database and
    // user; the "*" matches any database. libpq ignores a password file that group or others can
    // access, hence the default permissions of writeFile().
    writeFile(passwordFile, QStringLiteral("127.0.0.1:%1:*:%2:%3\n")
                                .arg(QString::number(port_), user, password_)
                                .toUtf8());
    qputenv("PGSERVICEFILE", QFile::encodeName(serviceFile));
    qputenv("PGPASSFILE", QFile::encodeName(passwordFile));
    qputenv("PGSYSCONFDIR", QFile::encodeName(folder_.path()));
}

// PGSERVICEFILE must name a real file without services, or libpq would turn to the one in the home
// folder. The system folder is pointed at the socket folder for the same reason: no
// pg_service.conf is written there.
void PostgresServer::defineNoService() {
    const QString serviceFile = path(QStringLiteral("empty_service.conf"));
    writeFile(serviceFile, "# no services\n");
    qputenv("PGSERVICEFILE", QFile::encodeName(serviceFile));
    qputenv("PGPASSFILE", QFile::encodeName(path(QStringLiteral("no_pgpass"))));
    qputenv("PGSYSCONFDIR", QFile::encodeName(path(QStringLiteral("socket"))));
}

QList<QStringList> PostgresServer::execute(const QString& database, const QString& sql,
                                           const QStringList& parameters) {
    PGconn* connection = PQconnectdb(connectionParameters(database).constData());
    // `encoded` owns the bytes that `values` points to, so it must live until PQexecParams()
    // returns. A null QString is sent as empty text, not as SQL NULL.
    std::vector<QByteArray> encoded;
    std::vector<const char*> values;
    for (const QString& parameter : parameters)
        encoded.push_back(parameter.toUtf8());
    for (const QByteArray& each : encoded)
        values.push_back(each.constData());
    // Without parameter types the server infers them from the statement, and the last 0 asks for
    // results as text.
    PGresult* result = PQexecParams(connection, sql.toUtf8().constData(), int(values.size()),
                                    nullptr, values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    QList<QStringList> rows;
    for (int row = 0; row < PQntuples(result); ++row) {
        QStringList values;
        for (int column = 0; column < PQnfields(result); ++column)
            values.append(QString::fromUtf8(PQgetvalue(result, row, column)));
        rows.append(values);
    }
    // The message belongs to the connection, so it is copied before PQfinish(). Both libpq objects
    // are released before fail() can throw. A failed connection ends here too: the result is then
    // null, which libpq reports as a fatal status with no rows.
    const QString error = QString::fromUtf8(PQerrorMessage(connection));
    PQclear(result);
    PQfinish(connection);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        fail(QStringLiteral("statement failed: ") + error);
    return rows;
}

} // namespace ParloCore::Testing
