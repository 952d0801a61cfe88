#pragma once

#include "fakes/FakeModelRuntime.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

namespace ParloCore {
class Store;
}

namespace ParloBench {

class BenchProcess;
class DesktopBench;

// The real `parlo` executable running on a desktop bench: its store prepared by the scenario
// before it starts, and a stand-in for the local model runtime on a loopback port (found through
// OLLAMA_HOST) that lists one installed model and answers every rewrite with `chatAnswer`.
class ParloOnBench {
public:
    static constexpr auto application = "Parlo"; // the AT-SPI application name
    static constexpr auto installedModel = "qwen2.5:1.5b-instruct";

    struct Options {
        bool reviewBeforeInserting = false;
        bool historyEnabled = true;
        QString styleKey = QStringLiteral("literal");
        QString shortcut; // empty: the default (Fn, played as Right Ctrl)
        bool modelRuntimeAnswers = true;
        QString chatAnswer = QStringLiteral("Rewritten by the model.");
        QString appearance; // "light" or "dark"; empty follows the desktop
        // Parlo has not greeted the user yet (no tray message or Setup was shown before).
        bool firstStart = false;
        QStringList arguments; // for example "--autostart"
        // Wait for the tray icon in start(); off for a desktop without a tray.
        bool waitForTrayIcon = true;
        // When set, recognition is "accurate" with the Whisper server at this address.
        QUrl whisperServer;
        // When set, recognition is "accurate" with the server Parlo runs: this program, with a
        // stand-in of the base.en model file.
        QString managedWhisperProgram;
        // How long that stand-in takes to answer each segment.
        int managedWhisperDelayMs = 0;
        QStringList dictionaryTerms;
        // Parlo starts as on a new computer: no store, no recognition settings, not greeted; the
        // options above that go into the store or the settings are not applied.
        bool emptyDataFolder = false;
        // Patterns (whole lines) of what this run of parlo is meant to print, such as the
        // notice of a save that failed; any other line fails the test (see stop()).
        QStringList expectedMessages;
    };

    ParloOnBench(DesktopBench& bench, Options options);
    ~ParloOnBench();
    ParloOnBench(const ParloOnBench&) = delete;
    ParloOnBench& operator=(const ParloOnBench&) = delete;

    // The `parlo` the scenarios start: $PARLO_EXECUTABLE (an installed /usr/bin/parlo, say), else
    // the build tree's.
    static QString executable();

    // Writes the settings, launches parlo and waits until its tray icon is shown (the last
    // thing start-up does) unless told not to; throws BenchError.
    void start();
    // Waits until Parlo's log of the Whisper server it runs says the server is ready; throws
    // BenchError.
    void waitForManagedWhisperServer(int timeoutMs = 15000) const;
    // Ends parlo with SIGTERM, as a logout does (SIGKILL if it lingers), and waits for it. A line
    // that this run of parlo printed fails the test unless it is a platform message
    // (PlatformMessages.h).
    void stop();
    BenchProcess& process() { return *process_; }
    ParloTesting::FakeModelRuntime& modelRuntime() { return runtime_; }

    // The X window id of the capture panel while it is mapped, else empty.
    QString visiblePanelWindow() const;
    void waitForPanel(bool visible, int timeoutMs) const;
    // The visible panel's frame in screen coordinates; throws BenchError when it stays hidden.
    QRect panelGeometry() const;

    // The X window id of the tray icon (known once start() returned).
    QString trayIconWindow() const { return trayWindow_; }
    // The X window id of a mapped window of parlo titled exactly `title`, other than the tray
    // icon; empty when there is none.
    QString visibleWindowTitled(const QString& title) const;
    // The store as parlo saved it so far (opened anew on each call).
    std::unique_ptr<ParloCore::Store> openStore() const;
    QString storeDirectory() const;
    // Where parlo keeps its store on `bench`.
    static QString storeDirectory(const DesktopBench& bench);

private:
    void prepareStore() const;
    void expectNoMessagesSince(const QString& logPath, qint64 offset) const;
    void placeStandInModel() const;
    QString managedWhisperLog() const;
    QStringList windowsOf(const QStringList& searchArguments) const;

    DesktopBench& bench_;
    Options options_;
    ParloTesting::FakeModelRuntime runtime_;
    BenchProcess* process_ = nullptr;
    QString trayWindow_;
    qint64 logStart_ = 0;
};

} // namespace ParloBench
