/*
 * Drives a setup model over fakes and checks both its state and the signals it sends. A test sets
 * fields on the fakes, calls an action such as load, refresh or download, and reads the result
 * straight away without running an event loop. That works because the fakes finish at once unless
 * a hold flag is set; then release() or finishPull() carries the waiting work to its end.
 */
#include "Parlo/setup/SetupModel.h"
#include "ParloCore/store/Settings.h"
#include "ParloCore/store/Store.h"
#include "fakes/app/FakeLanguageInventory.h"
#include "fakes/app/FakeLanguageModelStatus.h"
#include "fakes/app/FakeSetupPermissions.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using Parlo::MicrophoneStatus;
using Parlo::Permission;
using Parlo::SetupModel;
using Kind = Parlo::ModelAvailability::Kind;

namespace {

class SetupModelTest : public testing::Test {
protected:
    SetupModelTest() { model = makeModel(); }

    // The model works on the fixture's own fakes, so fields that a test sets later still reach it.
    std::unique_ptr<SetupModel> makeModel() {
        return std::make_unique<SetupModel>(SetupModel::Services{permissions, languages, language});
    }

    std::unique_ptr<ParloCore::Store> store = ParloCore::Store::openInMemory();
    ParloTesting::FakeSetupPermissions permissions;
    ParloTesting::FakeLanguageInventory languages;
    ParloTesting::FakeLanguageModelStatus language;
    // Declared last, so it is destroyed before the store and the fakes it uses.
    std::unique_ptr<SetupModel> model;
};

TEST_F(SetupModelTest, startsWithTheLiveStatusesAndNothingLoaded) {
    permissions.microphone = MicrophoneStatus::denied;
    permissions.accessibility = true;
    language.setAvailability(Kind::modelNotReady);
    // The fixture's model was built before these changes, so a new one is needed to see them as
    // its starting state.
    model = makeModel();
    EXPECT_EQ(model->micStatus(), MicrophoneStatus::denied);
    EXPECT_TRUE(model->accessibilityGranted());
    EXPECT_EQ(model->modelAvailability(), Kind::modelNotReady);
    // Read as a property, the availability is its case name, the form that
    // ProviderHealthRows::languageModelRow takes.
    EXPECT_EQ(model->property("modelAvailability").toString(), "modelNotReady");
    EXPECT_EQ(model->settings(), nullptr);
    EXPECT_FALSE(model->hasLoaded());
    EXPECT_TRUE(model->supportedLocales().isEmpty());
    // An unset error reads as an invalid QVariant, which is undefined in QML.
    EXPECT_FALSE(model->property("loadError").isValid());
    EXPECT_FALSE(model->property("downloadError").isValid());
}

TEST_F(SetupModelTest, loadFindsTheSameRowTwiceAndMarksLoadedAfterTheLists) {
    // Holding the lists splits the load in two: the settings row is there at once, while hasLoaded
    // waits for the lists.
    languages.holdLists = true;
    QSignalSpy settingsChanged(model.get(), &SetupModel::settingsChanged);
    model->load(store->mainContext());
    ASSERT_NE(model->settings(), nullptr);
    EXPECT_EQ(model->settings()->id(), ParloCore::Settings::singletonID);
    EXPECT_FALSE(model->hasLoaded());
    languages.release();
    EXPECT_TRUE(model->hasLoaded());

    ParloCore::Settings* first = model->settings();
    model->load(store->mainContext());
    EXPECT_EQ(model->settings(), first);
    // The second load finds the same row, so it adds no signal to the one from the first.
    EXPECT_EQ(settingsChanged.count(), 1);
}

TEST_F(SetupModelTest, loadFailureIsShownWithItsPrefix) {
    QTemporaryDir directory;
    // This store is on disk so that a second SQLite connection can open its file and drop the
    // table behind its back. The model's read of the settings then fails in a real way.
    std::unique_ptr<ParloCore::Store> broken = ParloCore::Store::open(directory.path());
    sqlite3* connection = nullptr;
    const QByteArray path = (directory.path() + '/' + ParloCore::Store::syncedFileName).toUtf8();
    ASSERT_EQ(sqlite3_open(path.constData(), &connection), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(connection, "DROP TABLE Settings", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(connection);

    model->load(broken->mainContext());
    ASSERT_TRUE(model->loadError().has_value());
    EXPECT_TRUE(model->loadError()->startsWith("Couldn't load settings: "))
        << model->loadError()->toStdString();
    // Something must follow the prefix, so the reason for the failure is not lost.
    EXPECT_GT(model->loadError()->size(), QStringLiteral("Couldn't load settings: ").size());
    EXPECT_EQ(model->settings(), nullptr);
    // A failed load also counts as loaded, so whatever waits for hasLoaded can go on and show the
    // error.
    EXPECT_TRUE(model->hasLoaded());
}

TEST_F(SetupModelTest, refreshNotifiesOnlyWhatChanged) {
    // The first refresh brings in the lists. The spies are made after it, so they count from a
    // settled state.
    model->refresh();
    QSignalSpy supported(model.get(), &SetupModel::supportedLocalesChanged);
    QSignalSpy installed(model.get(), &SetupModel::installedIDsChanged);
    QSignalSpy microphone(model.get(), &SetupModel::micStatusChanged);
    QSignalSpy loaded(model.get(), &SetupModel::hasLoadedChanged);
    model->refresh();
    // Counts cannot be below zero, so a sum of 0 means that none of the four signals was sent.
    EXPECT_EQ(supported.count() + installed.count() + microphone.count() + loaded.count(), 0);

    languages.installed.append("de-DE");
    permissions.microphone = MicrophoneStatus::authorized;
    model->refresh();
    EXPECT_EQ(installed.count(), 1);
    EXPECT_EQ(microphone.count(), 1);
    EXPECT_EQ(supported.count(), 0);
    EXPECT_TRUE(model->installedIDs().contains("de-DE"));
}

TEST_F(SetupModelTest, refreshReadsWhetherTheShortcutIsTaken) {
    model->refresh();
    EXPECT_FALSE(model->shortcutTaken());
    QSignalSpy taken(model.get(), &SetupModel::shortcutTakenChanged);
    permissions.shortcutTaken = true;
    model->refresh();
    EXPECT_TRUE(model->shortcutTaken());
    permissions.shortcutTaken = false;
    model->refresh();
    EXPECT_FALSE(model->shortcutTaken());
    // One signal for each flip, from false to true and back. The first refresh came before the spy
    // and is not counted.
    EXPECT_EQ(taken.count(), 2);
}

TEST_F(SetupModelTest, supportedLanguagesAreSortedByDisplayNameAsPlainStrings) {
    // "zz-ZZ" has no English name, so its name is lower-case and sorts after every capital.
    languages.supported = {"zz-ZZ", "fr-FR", "de-DE", "en-US", "en-GB"};
    model->refresh();
    // The names decide, not the ids: "French" sorts before "German", so fr-FR comes ahead of
    // de-DE.
    EXPECT_EQ(model->supportedLocales(),
              QStringList({"en-GB", "en-US", "fr-FR", "de-DE", "zz-ZZ"}));
    EXPECT_EQ(model->displayName("de-DE"), "German (Germany)");
}

TEST_F(SetupModelTest, microphoneIsAskedOnceThenItsSettingsOpen) {
    permissions.microphoneAnswer = MicrophoneStatus::denied;
    model->requestMicrophone();
    EXPECT_EQ(permissions.microphoneRequests, 1);
    EXPECT_EQ(model->micStatus(), MicrophoneStatus::denied);
    EXPECT_TRUE(permissions.opened.isEmpty());

    // The status is now denied, so the model does not ask again but opens the microphone settings.
    model->requestMicrophone();
    EXPECT_EQ(permissions.microphoneRequests, 1);
    EXPECT_EQ(permissions.opened, QList<Permission>{Permission::microphone});
}

TEST_F(SetupModelTest, privacyAnchorsOpenTheirSettings) {
    model->openPrivacySettings("Privacy_Accessibility");
    model->openPrivacySettings("Privacy_Microphone");
    model->openPrivacySettings("Privacy_Camera");
    // The camera anchor matches no permission here and opens nothing, which leaves two entries for
    // three calls.
    EXPECT_EQ(permissions.opened,
              (QList<Permission>{Permission::accessibility, Permission::microphone}));
    model->grantAccessibility();
    EXPECT_EQ(permissions.accessibilityRequests, 1);
    // The last entry was the microphone before this call, so finding accessibility shows that a
    // new one was added.
    EXPECT_EQ(permissions.opened.last(), Permission::accessibility);
}

TEST_F(SetupModelTest, downloadInstallsWithProgressAndEndsWithARefresh) {
    languages.supported = {"en-US", "de-DE"};
    // Holding the download keeps it running long enough to check isDownloading. The release then
    // runs the rest, with the closing refresh that lists de-DE as installed.
    languages.holdDownloads = true;
    model->refresh();
    QSignalSpy progress(model.get(), &SetupModel::downloadProgressChanged);
    model->download("de-DE");
    EXPECT_TRUE(model->isDownloading());
    languages.release();
    EXPECT_FALSE(model->isDownloading());
    EXPECT_TRUE(model->installedIDs().contains("de-DE"));
    EXPECT_EQ(model->downloadProgress(), 1.0);
    // Two changes in all, the last of which leaves the progress at 1.0.
    EXPECT_EQ(progress.count(), 2);
    EXPECT_FALSE(model->downloadError().has_value());
}

TEST_F(SetupModelTest, downloadOfAnInstalledLanguageEndsWithoutError) {
    model->download("en-US");
    EXPECT_FALSE(model->isDownloading());
    EXPECT_FALSE(model->downloadError().has_value());
    // load() was not called in this test, so hasLoaded being true comes from the refresh that ends
    // a download.
    EXPECT_TRUE(model->hasLoaded());
}

TEST_F(SetupModelTest, failedDownloadKeepsItsMessageUntilTheNextDownload) {
    languages.downloadError = QStringLiteral("The server did not answer.");
    model->download("de-DE");
    EXPECT_EQ(model->downloadError(),
              QStringLiteral("Download failed: The server did not answer."));
    EXPECT_FALSE(model->isDownloading());
    // A refresh leaves the message in place.
    model->refresh();
    EXPECT_TRUE(model->downloadError().has_value());

    languages.downloadError.reset();
    // The hold shows that the old message goes when the next download starts and not when it
    // succeeds.
    languages.holdDownloads = true;
    model->download("de-DE");
    EXPECT_FALSE(model->downloadError().has_value());
    languages.release();
    EXPECT_TRUE(model->installedIDs().contains("de-DE"));
}

TEST_F(SetupModelTest, pullingTheModelFollowsTheRuntime) {
    language.setAvailability(Kind::modelNotReady);
    model = makeModel();
    // A held pull stops at 0.5 with the availability unchanged. It becomes available after
    // finishPull().
    language.holdPulls = true;
    model->pullModel();
    EXPECT_TRUE(model->isPullingModel());
    EXPECT_EQ(model->modelPullProgress(), 0.5);
    EXPECT_EQ(model->modelAvailability(), Kind::modelNotReady);
    language.finishPull();
    EXPECT_FALSE(model->isPullingModel());
    EXPECT_EQ(model->modelAvailability(), Kind::available);
    EXPECT_FALSE(model->modelPullError().has_value());

    language.setAvailability(Kind::modelNotReady);
    language.pullError = QStringLiteral("No space left.");
    model->pullModel();
    // The prefix is the same as for a failed language download. The model stays not ready, so a
    // further pull can be offered.
    EXPECT_EQ(model->modelPullError(), QStringLiteral("Download failed: No space left."));
    EXPECT_EQ(model->modelAvailability(), Kind::modelNotReady);
}

} // namespace
