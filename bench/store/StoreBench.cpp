/*
 * Times three bulk operations on a store in a folder: importing a dictionary, exporting it and
 * sweeping old history. Each is given to medianMilliseconds as two steps, an untimed one that
 * prepares the folder and a timed one that does only the operation. The steps share the `store`
 * variable: the first leaves an open store in it, the second uses that store's main context.
 */
#include "ParloCore/store/DictationSessionRecord.h"
#include "ParloCore/store/DictionaryEntry.h"
#include "ParloCore/store/DictionaryOperations.h"
#include "ParloCore/store/HistoryOperations.h"
#include "ParloCore/store/Store.h"
#include "ParloCore/store/TranscriptDraftRecord.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace ParloCore;

namespace {

constexpr int dictionaryTerms = 10'000;
constexpr int historyRecords = 100'000;
constexpr int runs = 3;

QString dictionaryFile() {
    QString text;
    // Counts down from "Term 10000" to "Term 1", so the import does not receive its lines in
    // ascending order.
    for (int index = 0; index < dictionaryTerms; ++index)
        text += QStringLiteral("Term %1 of the dictionary\n").arg(dictionaryTerms - index);
    return text;
}

// Milliseconds taken by `measured`, after `prepare` has set up a fresh folder; the median of
// a few runs.
double medianMilliseconds(const std::function<void(const QString&)>& prepare,
                          const std::function<void(const QString&)>& measured, int count = runs) {
    std::vector<double> times;
    for (int run = 0; run < count; ++run) {
        QTemporaryDir directory;
        prepare(directory.path());
        QElapsedTimer timer;
        timer.start();
        measured(directory.path());
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // With three runs this is the second smallest time, with one run that time itself. An even
    // count would give the upper of the two middle values, and a count of 0 has no element to
    // return.
    return times[times.size() / 2];
}

void print(const char* figure, double milliseconds) {
    std::printf("%s: %.1f ms\n", figure, milliseconds);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QString file = dictionaryFile();

    // Declared out here so that it outlives the prepare step; opening the store is therefore not
    // part of the measured time.
    std::unique_ptr<Store> store;
    print(
        "dict_import_10k_ms",
        medianMilliseconds([&](const QString& path) { store = Store::open(path); },
                           [&](const QString&) { importDictionary(file, store->mainContext()); }));

    print("dict_export_10k_ms",
          medianMilliseconds(
              [&](const QString& path) {
                  // This temporary store is gone by the end of the statement, before the writer
                  // opens the same folder.
                  Store::open(path)->mainContext().save();
                  auto writer = Store::open(path);
                  importDictionary(file, writer->mainContext());
                  writer->mainContext().save();
                  // The writer is closed and the folder opened again, so the export works on a
                  // newly opened store and not on the one that created the entries.
                  writer.reset();
                  store = Store::open(path);
              },
              [&](const QString&) { exportDictionary(store->mainContext()); }));

    // Taken once and used for both the records and the sweep, so each session is dated exactly 40
    // days before the sweep's time, however long the filling takes.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    print("history_sweep_100k_ms",
          medianMilliseconds(
              [&](const QString& path) {
                  auto writer = Store::open(path);
                  for (int index = 0; index < historyRecords; ++index) {
                      auto session = std::make_unique<DictationSessionRecord>(
                          SessionOutcome::inserted, DictationSessionRecord::Platform::linux,
                          std::nullopt, 30, now.addDays(-40));
                      session->setDraft(new TranscriptDraftRecord(
                          QStringLiteral("dictation number %1").arg(index), std::nullopt));
                      writer->mainContext().insert(std::move(session));
                  }
                  // One save covers all 100,000 sessions, and it must come before the writer is
                  // closed for the reopened store to find them.
                  writer->mainContext().save();
                  writer.reset();
                  store = Store::open(path);
              },
              [&](const QString&) { sweepExpiredHistory(store->mainContext(), now); }, 1));
    store.reset();
    return 0;
}
