/*
 * Runs programs inside a compositor session and observes its target windows through files. The
 * constructor settles which user the programs run as and makes the session's folder; programs then
 * start as that user with the environment a derived class supplies. Each target gets a numbered
 * title, a text file and a focus file, and the call that starts it returns only once it is
 * focused. The text and focus queries here just read those files, so they show what the window
 * last wrote.
 */
#include "WaylandDesktop.h"

#include "bench/BenchError.h"
#include "bench/BenchWait.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <csignal>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace ParloTesting {

namespace {

using ParloBench::BenchError;
using ParloBench::BenchProcess;

// An empty PARLO_BENCH_USER counts as unset.
QByteArray benchUser() {
    const QByteArray named = qgetenv("PARLO_BENCH_USER");
    return named.isEmpty() ? QByteArrayLiteral("parlo-bench") : named;
}

} // namespace

const QString WaylandDesktop::systemPath =
    QStringLiteral("/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin");

const QString WaylandDesktop::systemPython = QStringLiteral("/usr/bin/python3");

QString WaylandDesktop::benchUserMissing(const QString& compositor) {
    // Only root needs the separate user, so under another effective uid the answer is empty
    // whether or not that user exists.
    if (geteuid() == 0 && !getpwnam(benchUser().constData()))
        return QStringLiteral("%1 refuses to run as root and there is no user '%2' to run it as "
                              "(.ci/run creates one)")
            .arg(compositor, QString::fromLocal8Bit(benchUser()));
    return {};
}

WaylandDesktop::WaylandDesktop(const QString& name, bool asBenchUser) {
    // Unless the branch below replaces them, these ids are the process's own, and asUser() then
    // adds no prefix.
    uid_ = geteuid();
    gid_ = getegid();
    if (uid_ == 0 && asBenchUser) {
        const passwd* user = getpwnam(benchUser().constData());
        if (!user)
            throw BenchError(benchUserMissing(name));
        uid_ = user->pw_uid;
        gid_ = user->pw_gid;
    }
    // mkdtemp overwrites the six X in this buffer, which then holds the real path. It creates the
    // folder with mode 0700, so when root starts programs as another user they could not enter it
    // without the chown.
    QByteArray folder = QDir::tempPath().toLocal8Bit() + "/parlo-" + name.toLocal8Bit() + "-XXXXXX";
    if (!mkdtemp(folder.data()) || chown(folder.constData(), uid_, gid_) != 0)
        throw BenchError(QStringLiteral("cannot make the %1 folder %2")
                             .arg(name, QString::fromLocal8Bit(folder)));
    folder_ = QString::fromLocal8Bit(folder);
}

WaylandDesktop::~WaylandDesktop() {
    // Programs end before their folder goes, so that none is still writing logs or target files
    // there during the removal. A non-empty PARLO_BENCH_KEEP leaves the folder in place.
    stopClients();
    if (!folder_.isEmpty() && qEnvironmentVariableIsEmpty("PARLO_BENCH_KEEP"))
        QDir(folder_).removeRecursively();
}

void WaylandDesktop::stopClients() {
    for (auto& client : clients_)
        if (!client->hasExited())
            terminate(*client, 3000);
    // With the list emptied, a second call does nothing, so a derived class can stop the programs
    // early and the destructor can still call this.
    clients_.clear();
}

void WaylandDesktop::terminate(BenchProcess& process, int graceMs) {
    process.end(graceMs);
}

BenchProcess& WaylandDesktop::launchTarget(const QString& name, const QStringList& arguments,
                                           const QProcessEnvironment& extra) {
    // Qt applications under XWayland, as Parlo runs its own windows.
    return startInSession(name, arguments,
                          extra.toStringList() << QStringLiteral("QT_QPA_PLATFORM=xcb"));
}

BenchProcess& WaylandDesktop::startInSession(const QString& name, const QStringList& arguments,
                                             const QStringList& extraEnvironment) {
    BenchProcess::Options options;
    options.name = name;
    options.arguments = asUser(arguments);
    options.environment = sessionEnvironment() + extraEnvironment;
    options.logPath = folder_ + u'/' + name + QStringLiteral(".log");
    // The list holds pointers, so the returned reference survives later additions that move the
    // vector's storage. It dangles once stopClients() has run.
    clients_.push_back(BenchProcess::start(options));
    return *clients_.back();
}

BenchProcess::Result WaylandDesktop::runInSession(const QStringList& arguments,
                                                  int timeoutMs) const {
    BenchProcess::Options options;
    options.name = arguments.value(0);
    options.arguments = asUser(arguments);
    options.environment = sessionEnvironment();
    // Output comes back in the result instead of a log file, and the process never joins clients_,
    // since its run is over when this call returns.
    options.captureStdout = true;
    options.captureStderr = true;
    return BenchProcess::run(options, timeoutMs);
}

QStringList WaylandDesktop::asUser(QStringList arguments) const {
    if (geteuid() == uid_)
        return arguments;
    // Changing ids takes root. --init-groups swaps root's supplementary groups for the user's own,
    // and -- keeps setpriv from reading the program's flags as its own. With uid and gid 1001,
    // "foot --title=x" becomes "setpriv --reuid 1001 --regid 1001 --init-groups -- foot
    // --title=x".
    QStringList prefix = {QStringLiteral("setpriv"), QStringLiteral("--reuid"),
                          QString::number(uid_),     QStringLiteral("--regid"),
                          QString::number(gid_),     QStringLiteral("--init-groups"),
                          QStringLiteral("--")};
    return prefix + arguments;
}

QString WaylandDesktop::makeUserFolder(const QString& name) const {
    const QString path = folder_ + u'/' + name;
    // mkpath also succeeds when the folder already exists, so asking twice for one name gives the
    // same path.
    if (!QDir().mkpath(path) || chown(path.toLocal8Bit().constData(), uid_, gid_) != 0)
        throw BenchError(QStringLiteral("cannot make the folder ") + path);
    return path;
}

void WaylandDesktop::giveToUser(const QString& path) const {
    // The iterator yields only what lies below the path, so the path itself is put in first.
    QStringList paths{path};
    QDirIterator entries(path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        paths.append(entries.next());
    for (const QString& entry : paths)
        if (chown(entry.toLocal8Bit().constData(), uid_, gid_) != 0)
            throw BenchError(QStringLiteral("cannot give %1 to the session's user").arg(entry));
}

WaylandDesktop::Target WaylandDesktop::nextTarget() {
    // The first target is parlo-target-1 with target-1.txt and target-1.focus. Titles also name
    // the programs' logs, so the growing number keeps the logs of two targets apart.
    ++targets_;
    return {QStringLiteral("parlo-target-%1").arg(targets_),
            folder_ + QStringLiteral("/target-%1.txt").arg(targets_),
            folder_ + QStringLiteral("/target-%1.focus").arg(targets_)};
}

void WaylandDesktop::waitUntilFocused(const Target& target) const {
    // Under XWayland the X server gives the window the focus a moment after the compositor does.
    ParloBench::waitUntil(
        [&] { return QFile::exists(target.textFile) && keptFocus(target) && hasFocus(target); },
        startTimeoutMs, QStringLiteral("the focused window ") + target.title);
}

WaylandDesktop::Target WaylandDesktop::startTerminalTarget(const QString& appId) {
    const Target target = nextTarget();
    startInSession(target.title,
                   {QStringLiteral("foot"), QStringLiteral("--app-id=") + appId,
                    QStringLiteral("--title=") + target.title, QStringLiteral("--"), systemPython,
                    QStringLiteral(PARLO_TERMINAL_TARGET), QStringLiteral("--out"), target.textFile,
                    QStringLiteral("--focus-out"), target.focusFile});
    waitUntilFocused(target);
    return target;
}

WaylandDesktop::Target WaylandDesktop::startTextTarget(bool xwayland, bool accessible,
                                                       Toolkit toolkit) {
    const Target target = nextTarget();
    const QStringList files{QStringLiteral("--title"), target.title, QStringLiteral("--focus-out"),
                            target.focusFile};
    if (toolkit == Toolkit::gtk3) {
        QStringList environment{QStringLiteral("GDK_BACKEND=") +
                                (xwayland ? QStringLiteral("x11") : QStringLiteral("wayland"))};
        // The toolkits have opposite defaults: GTK 3 joins the accessibility bus unless told not
        // to, while Qt may stay off it unless forced. Hence this branch sets a variable to opt out
        // and the Qt branch one to opt in.
        if (!accessible)
            environment << QStringLiteral("NO_AT_BRIDGE=1");
        startInSession(target.title,
                       QStringList{systemPython, QStringLiteral(PARLO_GTK_TEXT_TARGET),
                                   QStringLiteral("--out"), target.textFile} +
                           files,
                       environment);
    } else {
        QStringList environment{QStringLiteral("QT_QPA_PLATFORM=") +
                                (xwayland ? QStringLiteral("xcb") : QStringLiteral("wayland"))};
        if (accessible)
            environment << QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
        startInSession(target.title,
                       QStringList{QStringLiteral(PARLO_QT_TEXT_TARGET),
                                   QStringLiteral("--text-out"), target.textFile} +
                           files,
                       environment);
    }
    waitUntilFocused(target);
    return target;
}

bool WaylandDesktop::hasFocus(const Target& target) const {
    QFile file(target.focusFile);
    // Only the first field counts: "1 2", focused again after two losses, passes here but fails
    // keptFocus(). A file that cannot be opened means no focus.
    return file.open(QIODevice::ReadOnly) && file.readAll().startsWith("1 ");
}

bool WaylandDesktop::keptFocus(const Target& target) const {
    QFile file(target.focusFile);
    // The whole content is compared, so a target must write its focus file without a trailing
    // newline.
    return file.open(QIODevice::ReadOnly) && file.readAll() == "1 0";
}

QString WaylandDesktop::textOf(const Target& target) const {
    QFile file(target.textFile);
    // An unreadable file gives the same result as an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString WaylandDesktop::waitForText(const Target& target, const QString& expected,
                                    int timeoutMs) const {
    return waitForText([&] { return textOf(target); }, expected, timeoutMs);
}

QString WaylandDesktop::waitForText(const std::function<QString()>& read, const QString& expected,
                                    int timeoutMs) {
    QString now;
    // Running out of time is not an error here: the exception is dropped and the last text read is
    // returned, so a caller's comparison can show what was there instead. A BenchError thrown by
    // the reader is dropped the same way.
    try {
        ParloBench::waitUntil(
            [&] {
                now = read();
                return now == expected;
            },
            timeoutMs, QStringLiteral("the text"));
    } catch (const BenchError&) {
    }
    return now;
}

} // namespace ParloTesting
