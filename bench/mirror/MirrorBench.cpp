// mirror_1000_terms_ms: a dictionary of 1,000 terms made on one store, until all of it is in
// another store mirroring the same database (both mirrors already connected). Median of runs.
// mirror_heal_s: a term written to the database without a notification (as when one is lost)
// right after the other store's mirror connected and pulled, until that store has it: the
// worst case of the mirror's timed pull, with its default interval.
#include "ParloCore/store/DictionaryEntry.h"
#include "ParloCore/store/DictionaryOperations.h"
#include "ParloCore/store/Store.h"
#include "ParloMirror/StoreMirror.h"
#include "store/StoreTesting.h"
#include "support/PostgresServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ParloCore;

namespace {
constexpr int termCount = 1000;
constexpr int runs = 5;

std::unique_ptr<StoreMirror> startedMirror(Store& store) {
    auto mirror = std::make_unique<StoreMirror>(store);
    mirror->start();
    Testing::spinUntil(
        [&] {
            return mirror->status() == StoreMirror::Status::connected &&
                   mirror->pendingChangeCount() == 0;
        },
        10000);
    return mirror;
}

double oneRun(Testing::PostgresServer& server, int run) {
    const QString database = QStringLiteral("bench_%1").arg(run);
    server.createDatabase(database);
    server.defineService(QStringLiteral("parlo"), database);
    auto maker = Store::openInMemory();
    auto receiver = Store::openInMemory();
    auto makerMirror = startedMirror(*maker);
    auto receiverMirror = startedMirror(*receiver);
    QElapsedTimer timer;
    timer.start();
    for (int index = 0; index < termCount; ++index)
        insertDictionaryEntry(QStringLiteral("term %1").arg(index), maker->mainContext());
    const bool arrived = Testing::spinUntil(
        [&] { return receiver->mainContext().count<DictionaryEntry>() == termCount; }, 30000);
    return arrived ? double(timer.nsecsElapsed()) / 1e6 : -1;
}
double healRun(Testing::PostgresServer& server) {
    const QString database = QStringLiteral("bench_heal");
    server.createDatabase(database);
    server.defineService(QStringLiteral("parlo"), database);
    auto receiver = Store::openInMemory();
    auto receiverMirror = startedMirror(*receiver);
    // The first pull, made on connecting, is over by then.
    Testing::spinUntil([] { return false; }, 200);
    QElapsedTimer timer;
    timer.start();
    server.execute(database,
                   QStringLiteral("INSERT INTO parlo_dictionary_entry (id, \"term\", "
                                  "\"normalizedTerm\", \"createdAt\", \"updatedAt\", changed_at, "
                                  "device) VALUES (gen_random_uuid(), 'unannounced', '', 1, 1, 1, "
                                  "gen_random_uuid())"));
    const auto limit = 2 * StoreMirror::defaultPullInterval;
    const bool arrived = Testing::spinUntil(
        [&] { return receiver->mainContext().count<DictionaryEntry>() == 1; }, int(limit.count()));
    return arrived ? double(timer.nsecsElapsed()) / 1e9 : -1;
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    Testing::PostgresServer server;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run)
        times.push_back(oneRun(server, run));
    std::sort(times.begin(), times.end());
    std::printf("mirror_1000_terms_ms: %.1f ms\n", times[times.size() / 2]);
    std::printf("mirror_heal_s: %.1f s\n", healRun(server));
    return 0;
}
