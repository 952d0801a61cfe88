#include "Parlo/speech/ManagedWhisperServer.h"
#include "PackServer.h"
#include "Parlo/speech/ManagedWhisper.h"
#include "Parlo/speech/RecognitionSettings.h"
#include "Parlo/speech/WhisperClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Parlo;
using namespace std::chrono_literals;
using State = ManagedWhisperServer::State;

namespace {

const QString standIn = QStringLiteral(STAND_IN_WHISPER_SERVER);

// Polls the condition while handling events, and returns false once the limit has passed. The
// condition is tested before the deadline, so it is tried at least once. Given a condition that is
// always false, it serves as a pause during which events still run.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
    QDeadlineTimer deadline(limit);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Without this, process and timer events would not be handled and no state could change
        // while waiting.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

bool isAlive(qint64 pid) {
    // A zombie is gone for every purpose here.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    // A missing status file means the process is gone. One that has ended but has not been reaped
    // still has the file, with state Z.
    return status.open(QIODevice::ReadOnly) && !status.readAll().contains("State:\tZ");
}

// A listening socket on 127.0.0.1:port with SO_REUSEPORT, as a second whisper-server has it;
// not handed down to the child, which would then hold it too.
int sharedListener(quint16 port) {
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(descriptor, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding or listening can fail if the port has been taken meanwhile; the descriptor is then
    // closed here, so a caller that gets -1 has nothing to clean up.
    if (::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(descriptor, 4) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// Listening without a port number lets the system pick one. The probe closes on return, which
// leaves the port for the caller to bind.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

class ManagedWhisperServerTest : public testing::Test {
protected:
    void SetUp() override {
        QFile file(model_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("lmgg" + QByteArray(64, 'm'));
    }

    // Short intervals keep the tests quick: retries come after 100 ms, then 200 ms, then every 400
    // ms.
    ManagedWhisperServer::Options options() const {
        ManagedWhisperServer::Options options;
        options.healthInterval = 50ms;
        options.firstRetry = 100ms;
        options.longestRetry = 400ms;
        options.logPath = folder_.filePath(QStringLiteral("server.log"));
        options.logBytes = 4096;
        return options;
    }

    QTemporaryDir folder_;
    // Declared after folder_, because its initializer needs the folder's path and members are
    // initialized in order of declaration.
    QString model_ = folder_.filePath(QStringLiteral("ggml-test.bin"));
};

} // namespace

TEST_F(ManagedWhisperServerTest, StartsOnLoopbackIsHealthCheckedAndRestartedWhenItDies) {
    ManagedWhisperServer server(options());
    server.start(standIn, model_);
    // start() returns before the server has answered, so the state can be checked here without
    // handling events in between.
    EXPECT_EQ(server.state(), State::starting);
    EXPECT_TRUE(server.url().isEmpty()) << "no address before the health check passed";
    ASSERT_TRUE(waitFor([&] { return server.state() == State::ready; }))
        << server.reason().toStdString();
    EXPECT_EQ(server.url().host(), QStringLiteral("127.0.0.1"));
    EXPECT_GT(server.url().port(), 0);
    EXPECT_TRUE(server.log().contents().contains("whisper server listening"));

    // Noted before the kill, since the restarted server has another process id.
    const qint64 first = server.processId();
    ::kill(static_cast<pid_t>(first), SIGKILL);
    // The failed state lasts about as long as the first retry delay, 100 ms, which is long enough
    // for the polling in waitFor() to see it.
    ASSERT_TRUE(waitFor([&] { return server.state() == State::failed; }));
    EXPECT_FALSE(server.reason().isEmpty());
    ASSERT_TRUE(waitFor([&] { return server.state() == State::ready; }));
    EXPECT_NE(server.processId(), first);
    EXPECT_EQ(server.launches(), 2);

    const qint64 last = server.processId();
    server.stop();
    EXPECT_EQ(server.state(), State::stopped);
    // The state is stopped at once, but the process may take a moment longer to end, hence the
    // wait.
    EXPECT_TRUE(waitFor([&] { return !isAlive(last); }, 3s));
}

TEST_F(ManagedWhisperServerTest, AModelItCannotLoadFailsWithTheReasonAndIsRetriedLessAndLessOften) {
    QFile::resize(model_, 0);
    ManagedWhisperServer server(options());
    server.start(standIn, model_);
    ASSERT_TRUE(waitFor([&] { return server.state() == State::failed; }));
    EXPECT_TRUE(server.reason().contains(QStringLiteral("couldn't load the model")))
        << server.reason().toStdString();
    EXPECT_TRUE(server.reason().contains(QStringLiteral("failed to initialize whisper context")));
    // Retries after 100, 200, 400, 400 ms…: about five launches in 1.5 s, not fifteen.
    waitFor([] { return false; }, 1500ms);
    // The lower bound shows that retries go on, the upper one that the delays grow; the gap
    // between them leaves room for a slow machine.
    EXPECT_GE(server.launches(), 3);
    EXPECT_LE(server.launches(), 7);
}

// A port another program holds: plainly (the server can't bind it and exits), or shared through
// SO_REUSEPORT (the server binds it, but some connections would reach the other program).
TEST_F(ManagedWhisperServerTest, APortAlreadyTakenIsLeftForAnother) {
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared" : "plain");
        // Declared inside the loop, so its port is released at the end of each round.
        QTcpServer plain;
        int listener = -1;
        quint16 taken = 0;
        if (shared) {
            taken = freePort();
            listener = sharedListener(taken);
            ASSERT_GE(listener, 0);
        } else {
            ASSERT_TRUE(plain.listen(QHostAddress::LocalHost));
            taken = plain.serverPort();
        }
        // Asked for while the taken port is still held, so the system cannot hand out the same
        // one.
        const quint16 free = freePort();
        auto chosen = options();
        int picks = 0;
        // The first call gives the taken port, later ones the free port. The lambda refers to
        // locals declared before the server, which therefore outlive it.
        chosen.choosePort = [&] { return picks++ == 0 ? taken : free; };
        ManagedWhisperServer server(chosen);
        server.start(standIn, model_);
        ASSERT_TRUE(waitFor([&] { return server.state() == State::ready; }))
            << server.reason().toStdString();
        EXPECT_EQ(server.url().port(), free);
        // One launch for the taken port and one for the free port, so the first attempt did start
        // a process.
        EXPECT_EQ(server.launches(), 2);
        if (listener >= 0)
            ::close(listener);
    }
}

TEST_F(ManagedWhisperServerTest, TheServerEndsWhenParloIsKilled) {
    QProcess parlo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PARLO_TEST_WHISPER_MODEL"), model_);
    parlo.setProcessEnvironment(environment);
    // Starts this test program again, limited to the child test below, which takes the place of
    // the application.
    parlo.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ManagedWhisperServerChild.*")});
    ASSERT_TRUE(parlo.waitForStarted());
    QByteArray output;
    ASSERT_TRUE(waitFor([&] {
        // Output may come in pieces and googletest prints lines of its own, so it is collected
        // until the marker turns up.
        output += parlo.readAllStandardOutput();
        return output.contains("server pid ");
    })) << output.toStdString();
    const qint64 pid =
        output.mid(output.indexOf("server pid ") + 11).split('\n').front().toLongLong();
    // Text that is no number converts to 0, which must not be looked up as a process.
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(isAlive(pid));
    // On Unix this sends SIGKILL, so no destructor runs in the child and the server cannot be
    // stopped by the usual path.
    parlo.kill();
    parlo.waitForFinished();
    EXPECT_TRUE(waitFor([&] { return !isAlive(pid); }, 5s))
        << "server " << pid << " outlived Parlo";
}

TEST(ManagedWhisperServerChild, RunsTheServerUntilKilled) {
    const QString model = qEnvironmentVariable("PARLO_TEST_WHISPER_MODEL");
    // In an ordinary run of all tests the variable is not set, and the test skips itself.
    if (model.isEmpty())
        GTEST_SKIP() << "runs only as a child process";
    ManagedWhisperServer::Options options;
    options.logPath.clear();
    ManagedWhisperServer server(options);
    server.start(standIn, model);
    ASSERT_TRUE(waitFor([&] { return server.state() == State::ready; }));
    std::printf("server pid %lld\n", static_cast<long long>(server.processId()));
    // Standard output is a pipe here and thus buffered; without the flush the parent would not see
    // the line in time.
    std::fflush(stdout);
    // Keeps the server running until the parent kills this process, but for no more than a minute
    // if that does not happen.
    waitFor([] { return false; }, 60s);
}

// Setup's two clicks: the model is downloaded, the server starts, and the client is pointed at it
// once it is ready; a server at the user's address is used as it is.
TEST_F(ManagedWhisperServerTest, ParloRunsTheServerOnceTheModelIsThereAndLeavesTheUsersAlone) {
    const QByteArray body = "lmgg" + QByteArray(2048, 'm');
    PackServer host;
    host.set(QStringLiteral("models/ggml-base.en.bin"), {body, {}, {}, false});
    RecognitionSettings settings(folder_.filePath(QStringLiteral("recognition.conf")));
    settings.setAccurate(true);
    settings.setServerProgram(standIn);
    WhisperClient client(RecognitionSettings::defaultServerUrl());
    auto models = std::make_unique<WhisperModelInstaller>(
        folder_.filePath(QStringLiteral("models")), host.address(QStringLiteral("models/")),
        CheckedDownload::Hosts{{QStringLiteral("127.0.0.1")}, {}, true});
    // The catalog states the real model's size and hash; this one is the stand-in's.
    WhisperModelInstaller* installer = models.get();
    // Declared after settings and client, which it uses, so it is destroyed before them.
    ManagedWhisper managed(settings, client,
                           {std::move(models), std::make_unique<ManagedWhisperServer>(options())});
    EXPECT_EQ(managed.status(), ManagedWhisper::Status::notInstalled);
    EXPECT_TRUE(managed.reason().contains(QStringLiteral("isn't downloaded")))
        << managed.reason().toStdString();
    EXPECT_FALSE(managed.usable());

    managed.download();
    EXPECT_EQ(managed.status(), ManagedWhisper::Status::downloading);
    ASSERT_TRUE(waitFor([&] { return managed.status() != ManagedWhisper::Status::downloading; }));
    // A failed download leads back to notInstalled, and the reason tells it apart from a model
    // that was never fetched.
    EXPECT_EQ(managed.status(), ManagedWhisper::Status::notInstalled);
    EXPECT_TRUE(managed.reason().contains(QStringLiteral("Download failed")))
        << "the catalog's size and hash are not the stand-in's: " << managed.reason().toStdString();

    const auto model = WhisperModelCatalog::find(QStringLiteral("base.en"));
    QFile placed(installer->pathOf(*model));
    ASSERT_TRUE(placed.open(QIODevice::WriteOnly));
    placed.write("lmgg");
    // Extends the file to the size the catalog states. Its hash still differs from the catalog's,
    // so this step relies on a file already in place being accepted without it.
    placed.resize(model->bytes);
    placed.close();
    // The file was put there without the installer's doing, so the manager has to be told to look
    // again.
    managed.refresh();
    ASSERT_TRUE(waitFor([&] { return managed.status() == ManagedWhisper::Status::ready; }))
        << managed.reason().toStdString();
    EXPECT_TRUE(managed.usable());
    EXPECT_EQ(client.baseUrl(), managed.server().url());

    settings.setManaged(false);
    settings.setServerAddress(QStringLiteral("127.0.0.1:9100"));
    // Checked right after the settings change, with no refresh() and no event handling in between.
    EXPECT_EQ(managed.status(), ManagedWhisper::Status::off);
    EXPECT_EQ(managed.server().state(), ManagedWhisperServer::State::stopped);
    // The address was entered without a scheme, and the client gets it as an http URL.
    EXPECT_EQ(client.baseUrl(), QUrl(QStringLiteral("http://127.0.0.1:9100")));
    EXPECT_TRUE(managed.usable());

    settings.setManaged(true);
    // Management is switched on again first, so removal is tested with the model in use;
    // afterwards the file itself must be gone as well.
    managed.removeModel();
    EXPECT_EQ(managed.status(), ManagedWhisper::Status::notInstalled);
    EXPECT_FALSE(QFile::exists(installer->pathOf(*model)));
}
