/*
 * Drives one parlo process on a bench from prepared store to checked log. start() writes settings,
 * dictionary terms and marker files to disk, points the process at the fake model runtime through
 * its environment, launches it and remembers the tray icon's window id. The window queries then
 * ask xdotool for windows by process id and filter that id out of the results. stop() terminates
 * the process and turns unexpected log lines into test failures, reading from the offset start()
 * noted. Window queries need a running process, so they belong between start() and stop().
 */
#include "ParloOnBench.h"

#include "Parlo/speech/RecognitionSettings.h"
#include "Parlo/speech/WhisperModelCatalog.h"
#include "ParloCore/store/DictionaryOperations.h"
#include "ParloCore/store/ModelContext.h"
#include "ParloCore/store/Settings.h"
#include "ParloCore/store/SettingsOperations.h"
#include "ParloCore/store/Store.h"
#include "bench/BenchError.h"
#include "bench/BenchProcess.h"
#include "bench/BenchWait.h"
#include "bench/DesktopBench.h"
#include "support/PlatformMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

namespace ParloBench {

ParloOnBench::ParloOnBench(DesktopBench& bench, Options options)
    : bench_(bench)
    , options_(std::move(options)) {
    runtime_.setInstalledModels({QString::fromLatin1(installedModel)});
    runtime_.setChatAnswer(options_.chatAnswer);
}

ParloOnBench::~ParloOnBench() {
    // A scenario that never calls stop() still gets its log checked here; after an explicit stop()
    // this does nothing.
    stop();
}

void ParloOnBench::stop() {
    if (process_ == nullptr)
        return;
    // Terminating comes before the log check so that messages printed during shutdown are in the
    // file too. The path is copied out while process_ is still set, because clearing process_ is
    // what turns a second stop() into a no-op.
    bench_.terminate(*process_, 5000);
    const QString logPath = process_->logPath();
    process_ = nullptr;
    expectNoMessagesSince(logPath, logStart_);
}

// The bench appends the output of every parlo started on it to the same log.
void ParloOnBench::expectNoMessagesSince(const QString& logPath, qint64 offset) const {
    QFile log(logPath);
    // An unreadable log counts as a test failure, since otherwise a run whose output was never
    // checked would pass. It is recorded with ADD_FAILURE and an early return, as this code also
    // runs from the destructor.
    if (!log.open(QIODevice::ReadOnly) || !log.seek(offset)) {
        ADD_FAILURE() << "parlo's log " << logPath.toStdString() << " cannot be read";
        return;
    }
    for (const QString& message :
         ParloTesting::unexpectedMessages(QString::fromUtf8(log.readAll()))) {
        const bool expected =
            std::any_of(options_.expectedMessages.begin(), options_.expectedMessages.end(),
                        [&](const QString& pattern) {
                            // anchoredPattern makes the expression cover the whole message: the
                            // pattern "save failed" does not excuse "save failed: disk full",
                            // while "save failed.*" does.
                            return QRegularExpression(QRegularExpression::anchoredPattern(pattern))
                                .match(message)
                                .hasMatch();
                        });
        if (!expected)
            ADD_FAILURE() << "parlo printed: " << message.toStdString();
    }
}

QString ParloOnBench::storeDirectory() const {
    return storeDirectory(bench_);
}

QString ParloOnBench::storeDirectory(const DesktopBench& bench) {
    return QDir(bench.variables().value(QStringLiteral("XDG_DATA_HOME")))
        .filePath(QStringLiteral("parlo"));
}

std::unique_ptr<ParloCore::Store> ParloOnBench::openStore() const {
    return ParloCore::Store::open(storeDirectory());
}

// Runs before parlo is launched. The store object is local, so this process has let go of it by
// the time parlo starts. Settings are fetched if they exist, so a second start() on the same bench
// overwrites the values below and leaves the others as they were.
void ParloOnBench::prepareStore() const {
    auto store = openStore();
    ParloCore::ModelContext& context = store->mainContext();
    ParloCore::Settings* settings = ParloCore::fetchOrCreateSettings(context);
    settings->setReviewBeforeInserting(options_.reviewBeforeInserting);
    settings->setHistoryEnabled(options_.historyEnabled);
    settings->setPreferredRewritePresetKey(options_.styleKey);
    // An empty shortcut leaves whatever the store already holds, which is the default only if no
    // earlier run changed it.
    if (!options_.shortcut.isEmpty())
        settings->setShortcutKeyCombo(options_.shortcut);
    for (const QString& term : options_.dictionaryTerms)
        ParloCore::insertDictionaryEntry(term, context);
    context.save();
    Parlo::RecognitionSettings recognition(
        QDir(bench_.variables().value(QStringLiteral("XDG_CONFIG_HOME")))
            .filePath(QStringLiteral("parlo/recognition.conf")));
    // Either Whisper option turns accurate recognition on, and an external address wins over the
    // managed program. With only whisperServer set this gives accurate and not managed; with only
    // managedWhisperProgram, accurate and managed; with neither, not accurate, and the managed
    // flag stays true.
    recognition.setAccurate(!options_.whisperServer.isEmpty() ||
                            !options_.managedWhisperProgram.isEmpty());
    recognition.setManaged(options_.whisperServer.isEmpty());
    if (!options_.whisperServer.isEmpty())
        recognition.setServerAddress(options_.whisperServer.toString());
    if (!options_.managedWhisperProgram.isEmpty()) {
        recognition.setServerProgram(options_.managedWhisperProgram);
        recognition.setModel(QStringLiteral("base.en"));
        placeStandInModel();
    }
    // Only the existence of this file matters here: opening it for writing creates it empty, and
    // removing it makes parlo start as if it had not greeted anyone.
    QFile greeted(QDir(storeDirectory()).filePath(QStringLiteral("greeted")));
    if (options_.firstStart)
        greeted.remove();
    else if (greeted.open(QIODevice::WriteOnly))
        greeted.close();
    // Each start hears the bench's synthetic voice as a fresh install does: the voice's kept
    // cepstral mean suits it worse than the model's default (real recordings are the other way
    // round, which the recogniser's own tests measure).
    QDir speech(QDir(storeDirectory()).filePath(QStringLiteral("speech")));
    for (const QString& kept : speech.entryList({QStringLiteral("*.cepstral-mean")}, QDir::Files))
        speech.remove(kept);
}

// A variable that is set but empty counts as unset, so the path compiled in is used.
QString ParloOnBench::executable() {
    const QString chosen = qEnvironmentVariable("PARLO_EXECUTABLE");
    return chosen.isEmpty() ? QStringLiteral(PARLO_EXECUTABLE_PATH) : chosen;
}

// A file of the model's exact size that starts as a ggml file does: all the stand-in server
// reads of it.
void ParloOnBench::placeStandInModel() const {
    const auto model = Parlo::WhisperModelCatalog::find(QStringLiteral("base.en"));
    const QString path =
        QDir(storeDirectory()).filePath(QStringLiteral("whisper-models/") + model->file);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // The four bytes are the ggml magic 0x67676d6c in little-endian order. resize() then extends
    // the file to the catalogue's size without writing the model's data out.
    if (!file.open(QIODevice::WriteOnly) || file.write("lmgg") != 4 || !file.resize(model->bytes))
        throw BenchError(QStringLiteral("cannot write the stand-in model %1").arg(path));
}

QString ParloOnBench::managedWhisperLog() const {
    return QDir(bench_.variables().value(QStringLiteral("XDG_STATE_HOME")))
        .filePath(QStringLiteral("parlo/whisper-server.log"));
}

void ParloOnBench::waitForManagedWhisperServer(int timeoutMs) const {
    waitUntil(
        [this] {
            // The log is opened afresh on each poll, and a file that does not exist yet simply
            // means not ready.
            QFile log(managedWhisperLog());
            return log.open(QIODevice::ReadOnly) && log.readAll().contains("parlo: ready at");
        },
        timeoutMs, QStringLiteral("the Whisper server Parlo runs"));
}

void ParloOnBench::start() {
    // Removing both folders also removes recognition.conf and the greeted marker, so nothing from
    // an earlier run on this bench remains in them.
    if (options_.emptyDataFolder) {
        QDir(storeDirectory()).removeRecursively();
        QDir(QDir(bench_.variables().value(QStringLiteral("XDG_CONFIG_HOME")))
                 .filePath(QStringLiteral("parlo")))
            .removeRecursively();
    } else {
        prepareStore();
    }
    if (!options_.modelRuntimeAnswers)
        runtime_.stop();
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("OLLAMA_HOST"), runtime_.baseUrl().authority());
    // Makes Qt expose its accessibility tree even when no assistive technology is detected; the
    // AT-SPI lookups of parlo's controls depend on it.
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    if (!options_.appearance.isEmpty())
        environment.insert(QStringLiteral("PARLO_APPEARANCE"), options_.appearance);
    // Read by the stand-in Whisper server that Parlo starts.
    if (options_.managedWhisperDelayMs > 0)
        environment.insert(QStringLiteral("PARLO_STAND_IN_ANSWER_MS"),
                           QString::number(options_.managedWhisperDelayMs));
    // Must be read before the launch, or early output would escape the check. If earlier runs left
    // 1200 bytes, stop() examines the log from byte 1200; a log that does not exist yet gives 0.
    logStart_ = QFileInfo(bench_.logDir() + QStringLiteral("/parlo.log")).size();
    process_ = &bench_.launch(QStringLiteral("parlo"),
                              QStringList{executable()} + options_.arguments, environment);
    if (!options_.waitForTrayIcon)
        return;
    waitUntil(
        [this] {
            trayWindow_ = windowsOf({QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                                     QStringLiteral("^parlo$")})
                              .value(0);
            return !trayWindow_.isEmpty();
        },
        20000, QStringLiteral("parlo's tray icon"));
}

// Dereferences process_, so it may only be called while parlo is running. No output from xdotool
// becomes an empty list, which callers treat as no such window.
QStringList ParloOnBench::windowsOf(const QStringList& searchArguments) const {
    const auto result =
        bench_.run(QStringList{QStringLiteral("xdotool"), QStringLiteral("search"),
                               QStringLiteral("--pid"), QString::number(process_->pid())} +
                   searchArguments);
    return QString::fromUtf8(result.standardOutput).split(u'\n', Qt::SkipEmptyParts);
}

// The tray icon's window carries the application's name too.
// The panel is the one visible utility window of parlo (Setup and the tray icon carry the
// application's name as well).
QString ParloOnBench::visiblePanelWindow() const {
    QStringList windows = windowsOf({QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                                     QStringLiteral("--name"), QStringLiteral("^Parlo$")});
    windows.removeAll(trayWindow_);
    for (const QString& window : windows) {
        const auto type = bench_.run({QStringLiteral("xprop"), QStringLiteral("-id"), window,
                                      QStringLiteral("_NET_WM_WINDOW_TYPE")});
        // The window type is what tells the panel from Setup, as both pass the name search above.
        if (type.standardOutput.contains("_NET_WM_WINDOW_TYPE_UTILITY"))
            return window;
    }
    return {};
}

// The id found by the last poll is kept and measured, so there is no second lookup that could come
// back empty.
QRect ParloOnBench::panelGeometry() const {
    QString window;
    waitUntil(
        [&] {
            window = visiblePanelWindow();
            return !window.isEmpty();
        },
        5000, QStringLiteral("the capture panel to show"));
    return bench_.windowGeometry(window);
}

// xdotool matches titles with POSIX extended expressions.
QString ParloOnBench::visibleWindowTitled(const QString& title) const {
    QString pattern = QStringLiteral("^");
    // Escaping makes the title match literally: "Terms (2)" is searched as ^Terms \(2\)$, where
    // unescaped parentheses would form a group and miss the window.
    for (const QChar c : title) {
        if (QStringLiteral(".[]()*+?{}|^$\\").contains(c))
            pattern += u'\\';
        pattern += c;
    }
    // --all: the process and the title must both match (xdotool's default is either).
    QStringList windows = windowsOf({QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                                     QStringLiteral("--name"), pattern + u'$'});
    windows.removeAll(trayWindow_);
    return windows.value(0);
}

void ParloOnBench::waitForPanel(bool visible, int timeoutMs) const {
    // The wait ends when the two sides differ: with visible true, once an id is found (false !=
    // true); with visible false, once none is (true != false).
    waitUntil([&] { return visiblePanelWindow().isEmpty() != visible; }, timeoutMs,
              visible ? QStringLiteral("the capture panel to show")
                      : QStringLiteral("the capture panel to hide"));
}

} // namespace ParloBench
