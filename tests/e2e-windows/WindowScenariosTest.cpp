/*
 * Drives Parlo's Setup and library windows with synthetic keys and clicks, and checks the results
 * in the accessibility tree, the X window properties, the files Parlo writes and its store. One
 * desktop serves the whole suite, while the store and the autostart entry are cleared before each
 * test. Tests that need data seed the store before they start Parlo. Keys go to whatever has the
 * focus and clicks to plain coordinates, so the helpers wait for a window or control before they
 * act on it. Effects that lag behind the input are polled for with a time limit.
 */
#include "Parlo/speech/RecognitionSettings.h"
#include "ParloCore/store/DictationSessionRecord.h"
#include "ParloCore/store/DictionaryEntry.h"
#include "ParloCore/store/DictionaryOperations.h"
#include "ParloCore/store/ModelContext.h"
#include "ParloCore/store/Settings.h"
#include "ParloCore/store/Store.h"
#include "ParloCore/store/TranscriptDraftRecord.h"
#include "bench/AtspiControls.h"
#include "bench/AtspiFocusReader.h"
#include "bench/BenchError.h"
#include "bench/BenchKeyboard.h"
#include "bench/BenchPointer.h"
#include "bench/BenchWait.h"
#include "bench/DesktopBench.h"
#include "e2e-app/ParloOnBench.h"
#include "e2e-app/ParloWindows.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

using namespace ParloBench;
using ParloCore::DictationSessionRecord;

namespace {

const QString setupTitle = QStringLiteral("Parlo Setup");
const QString libraryTitle = QStringLiteral("Dictionary & History");
const QString libraryButton = QStringLiteral("Dictionary & History…");
const QString pushButton = QStringLiteral("push button");
const QString label = QStringLiteral("label");

// A copy of the settings row's values that outlives the store they were read from; it stays
// default-constructed when there is no row.
struct StoredSettings {
    QString shortcut;
    QDateTime updatedAt;
};

class WindowScenarios : public testing::Test {
protected:
    static void SetUpTestSuite() {
        bench_ = new DesktopBench;
        bench_->start();
        bench_->applyToThisProcess();
    }

    static void TearDownTestSuite() { delete bench_; }

    // Every scenario starts with nothing stored and without start at login.
    void SetUp() override {
        // Parlo must not be running when the store is removed; here the previous test's Parlo went
        // with that test's body.
        forgetStore();
        QFile::remove(autostartEntry());
    }

    static QString autostartEntry() {
        return bench_->environment().value(QStringLiteral("XDG_CONFIG_HOME")) +
               QStringLiteral("/autostart/parlo.desktop");
    }

    static void forgetStore() { QDir(ParloOnBench::storeDirectory(*bench_)).removeRecursively(); }

    static QString application() { return QString::fromLatin1(ParloOnBench::application); }

    std::unique_ptr<ParloOnBench> startParlo(ParloOnBench::Options options = {}) {
        auto parlo = std::make_unique<ParloOnBench>(*bench_, std::move(options));
        parlo->start();
        return parlo;
    }

    // Ends parlo and removes its store, so that the next parlo starts with nothing stored.
    static void stopAndForgetStore(std::unique_ptr<ParloOnBench>& parlo) {
        // The process has to end first, so that it cannot write to the store while or after the
        // directory is removed.
        parlo.reset();
        forgetStore();
    }

    // Returns the id found by the last poll, which the xdotool, xprop and geometry calls take as
    // their window argument.
    QString waitForWindow(const ParloOnBench& parlo, const QString& title) const {
        QString window;
        waitUntil(
            [&] {
                window = parlo.visibleWindowTitled(title);
                return !window.isEmpty();
            },
            5000, QStringLiteral("the window \"%1\"").arg(title));
        return window;
    }

    // Needs a Parlo whose tray icon is up. The wait shows that Setup's controls have reached the
    // accessibility tree, not that the library button is within the screen; clickLibraryButton
    // scrolls for that.
    void openSetupFromTray(const ParloOnBench& parlo) {
        pointer_.click(bench_->windowGeometry(parlo.trayIconWindow()).center());
        controls_.waitFor(application(), libraryButton, pushButton);
    }

    // The wheel over Setup scrolls to its end, where the window buttons are.
    void scrollToTheEnd(const QRect& window) const {
        // Wheel events go to the window under the pointer, hence the move to the centre first.
        // Button 5 is wheel down, and 20 clicks 30 ms apart take about 0.6 s. The pause afterwards
        // lets the scrolling come to rest before positions are read.
        bench_->runChecked({QStringLiteral("xdotool"), QStringLiteral("mousemove"),
                            QString::number(window.center().x()),
                            QString::number(window.center().y()), QStringLiteral("click"),
                            QStringLiteral("--repeat"), QStringLiteral("20"),
                            QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("5")});
        pause(400);
    }

    // Setup is taller than the bench's screen: its last button comes into reach with the wheel.
    void clickLibraryButton(const ParloOnBench& parlo) {
        scrollToTheEnd(bench_->windowGeometry(waitForWindow(parlo, setupTitle)));
        // The click uses coordinates, so the button's position is taken only once it has settled
        // after the scroll.
        pointer_.click(
            controls_.waitForSettled(application(), libraryButton, pushButton, 3000).centre());
    }

    // Goes through Setup, so it leaves both windows open. The window can exist before its controls
    // are exposed, so the Import button is waited for as well.
    void openLibrary(const ParloOnBench& parlo) {
        openSetupFromTray(parlo);
        clickLibraryButton(parlo);
        waitForWindow(parlo, libraryTitle);
        controls_.waitFor(application(), QStringLiteral("Import…"), pushButton);
    }

    // The centre is read once and then clicked, so the control must be on the screen and at rest.
    // For one that has just been scrolled, use waitForSettled instead, as clickLibraryButton does.
    void click(const QString& name, const QString& role = pushButton, int timeoutMs = 5000) {
        pointer_.click(controls_.waitFor(application(), name, role, timeoutMs).centre());
    }

    // The file chooser: the desktop's own through the portal, which shows it from a process of
    // its own (the bench's session has the GTK portal).
    static QString fileChooser() { return QStringLiteral("xdg-desktop-portal-gtk"); }

    // Types a path into the file chooser's location field (Ctrl+L shows it; in a save dialog
    // it is the name field) and presses Return until the dialog accepts the file.
    void enterPathInFileDialog(const QString& path) {
        // The chooser belongs to another process that may still have to start, so it gets 10
        // seconds. Its Cancel button stands for the whole dialog: showing means open, gone means
        // the dialog has closed.
        controls_.waitFor(fileChooser(), QStringLiteral("Cancel"), pushButton, 10000);
        pause(300);
        keyboard_.tap(QStringLiteral("ctrl+l"));
        pause(150);
        // Selects whatever the field already holds, such as the default name in a save dialog, so
        // that the typed path replaces it.
        keyboard_.tap(QStringLiteral("ctrl+a"));
        keyboard_.type(path);
        // The first Return in an open dialog picks the typed file, the next one opens it.
        for (int press = 0; press < 3; ++press) {
            // The dialog is looked at after each Return, so no further Return reaches Parlo's own
            // window once it has closed. After three presses the method returns even if the dialog
            // is still open; callers notice that when the message they wait for does not come.
            keyboard_.tap(QStringLiteral("Return"));
            pause(500);
            if (!controls_.shows(fileChooser(), QStringLiteral("Cancel")))
                return;
        }
    }

    // Needs the library to have the focus with its dictionary section showing. The wait for Cancel
    // makes sure that the entry form is open before the term is typed, and the last wait that the
    // term is listed before the next one is added.
    void addTerm(const QString& term) {
        keyboard_.tap(QStringLiteral("ctrl+n"));
        controls_.waitFor(application(), QStringLiteral("Cancel"), pushButton);
        keyboard_.type(term);
        click(QStringLiteral("Add"));
        controls_.waitFor(application(), term, label);
    }

    // Opens the store anew on each call, so a polling caller sees what Parlo has saved since the
    // last look. The rows are raw pointers from the store's context, so their values are copied
    // out while the store is still open.
    static StoredSettings storedSettings(const ParloOnBench& parlo) {
        auto store = parlo.openStore();
        const QList<ParloCore::Settings*> rows = store->mainContext().fetch<ParloCore::Settings>();
        if (rows.isEmpty())
            return {};
        return {rows.first()->shortcutKeyCombo(), rows.first()->updatedAt()};
    }

    static QStringList storedTerms(const ParloOnBench& parlo) {
        auto store = parlo.openStore();
        QStringList terms;
        for (const ParloCore::DictionaryEntry* entry :
             store->mainContext().fetch<ParloCore::DictionaryEntry>())
            terms.append(entry->term());
        // Sorting makes the result independent of the fetch order, so tests can compare whole
        // lists. The order is by character code, so expected lists must be written that way:
        // "Kubernetes" before "Okafor".
        terms.sort();
        return terms;
    }

    // One text per session, sorted. A session without a draft gives an empty string instead of
    // being left out, so a leftover row still makes a comparison fail.
    static QStringList storedSessionTexts(const ParloOnBench& parlo) {
        auto store = parlo.openStore();
        QStringList texts;
        for (const DictationSessionRecord* session :
             store->mainContext().fetch<DictationSessionRecord>())
            texts.append(session->draft() ? session->draft()->literalTranscript() : QString());
        texts.sort();
        return texts;
    }

    void waitForStored(const std::function<bool()>& stored, const QString& what) {
        waitUntil(stored, 3000, what);
    }

    // Callers seed between constructing ParloOnBench and calling start(), so Parlo finds the terms
    // when it first reads its store. Nothing is saved until the single save() at the end.
    static void seedTerms(const ParloOnBench& parlo, const QStringList& terms) {
        auto store = parlo.openStore();
        for (const QString& term : terms)
            ParloCore::insertDictionaryEntry(term, store->mainContext());
        store->mainContext().save();
    }

    static void seedSessions(const ParloOnBench& parlo, const QStringList& literals) {
        auto store = parlo.openStore();
        ParloCore::ModelContext& context = store->mainContext();
        // Sessions are dated from an hour ago in steps of ten minutes, so each has its own time
        // and later literals are newer: two literals get 60 and 50 minutes ago.
        QDateTime createdAt = QDateTime::currentDateTime().addSecs(-3600);
        for (const QString& literal : literals) {
            auto* session = context.insert(std::make_unique<DictationSessionRecord>(
                DictationSessionRecord::Outcome::inserted, DictationSessionRecord::Platform::linux,
                std::nullopt, 30));
            session->setCreatedAt(createdAt);
            // The draft is inserted into the same context as its session before the two are
            // linked, and the one save() below stores both.
            session->setDraft(context.insert(
                std::make_unique<ParloCore::TranscriptDraftRecord>(literal, std::nullopt)));
            createdAt = createdAt.addSecs(600);
        }
        context.save();
    }

    // The showing push button named `name` whose centre is nearest to `row`'s vertically.
    AccessibleControl buttonInRowOf(const QString& name, const AccessibleControl& row) const {
        // Each row can have a button of the same name, so only the height tells them apart. For a
        // row centred at y 300 and buttons at 260 and 304 the distances are 40 and 4, and the
        // second wins. On a tie the first one found stays.
        std::optional<AccessibleControl> nearest;
        for (const AccessibleControl& control : controls_.showing(application()))
            if (control.role == pushButton && control.name == name &&
                (!nearest || std::abs(control.centre().y() - row.centre().y()) <
                                 std::abs(nearest->centre().y() - row.centre().y())))
                nearest = control;
        if (!nearest)
            throw BenchError(QStringLiteral("no %1 button showing").arg(name));
        return *nearest;
    }

    // The name of the object with the keyboard focus in Parlo, empty when there is none.
    QString focusedName() const {
        const std::optional<AccessibleField> field = focusReader_.focusedField(application());
        return field ? field->name : QString();
    }

    // Presses Tab until the focus comes back to where it started; the names it met, in order.
    QStringList tabWalk() {
        // The control focused at the start comes last, not first: from A in a ring of A, B, C the
        // result is B, C, A, and the focus ends on B. The walk compares names, so a second control
        // with the first one's name would end it early. Thirty steps bound a walk that never comes
        // round.
        QStringList names;
        for (int step = 0; step < 30; ++step) {
            keyboard_.tap(QStringLiteral("Tab"));
            pause(150);
            const QString name = focusedName();
            if (!names.isEmpty() && name == names.first())
                break;
            names.append(name);
        }
        return names;
    }

    // Tabs to the control named `name`; throws BenchError when the walk never reaches it.
    void tabTo(const QString& name) {
        for (int step = 0; step < 30; ++step) {
            // The focus is read before Tab is pressed, so a control that already has it gets no
            // key. The walk only goes forward and relies on the Tab order wrapping round to reach
            // an earlier control.
            if (focusedName() == name)
                return;
            keyboard_.tap(QStringLiteral("Tab"));
            pause(120);
        }
        throw BenchError(QStringLiteral("Tab never reached \"%1\"").arg(name));
    }

    // Shared by all tests. The keyboard and pointer below dereference it whenever a fixture is
    // constructed, which works because GoogleTest runs SetUpTestSuite before it constructs the
    // suite's first fixture.
    static inline DesktopBench* bench_ = nullptr;
    AtspiFocusReader focusReader_;
    BenchKeyboard keyboard_{*bench_};
    BenchPointer pointer_{*bench_};
    AtspiControls controls_;
};

// Follows one shortcut all the way: recorded in Setup, saved to the store, then held down to start
// a dictation.
TEST_F(WindowScenarios, ShortcutRecordedInSetupIsStoredAndStartsDictation) {
    auto parlo = startParlo();
    const StoredSettings before = storedSettings(*parlo);
    ASSERT_EQ(before.shortcut, QStringLiteral("Fn"));

    openSetupFromTray(*parlo);
    click(QStringLiteral("Change"));
    // The prompt shows that recording has begun; a combination pressed earlier would not be
    // recorded.
    controls_.waitFor(application(), QStringLiteral("Press Right Ctrl or a shortcut…"), label);
    keyboard_.tap(QStringLiteral("ctrl+alt+space"));

    // The store holds the shortcut in symbols while the window spells it out, so the same
    // combination is compared in two forms.
    const QString recorded = QStringLiteral("⌃ ⌥ Space");
    controls_.waitFor(application(), QStringLiteral("Ctrl+Alt+Space"), label);
    // The button reads "Change" again once recording is over.
    controls_.waitFor(application(), QStringLiteral("Change"), pushButton);
    StoredSettings after;
    waitForStored(
        [&] {
            after = storedSettings(*parlo);
            return after.shortcut == recorded;
        },
        QStringLiteral("the recorded shortcut in the store"));
    // The time must move strictly forward from the snapshot taken before the change, so rewriting
    // the row without touching updatedAt would fail.
    EXPECT_GT(after.updatedAt, before.updatedAt);

    // Alt+F4: openbox asks the focused Setup window to close.
    keyboard_.tap(QStringLiteral("alt+F4"));
    waitUntil([&] { return parlo->visibleWindowTitled(setupTitle).isEmpty(); }, 3000,
              QStringLiteral("the Setup window to close"));

    // The keys are held rather than tapped: the panel must come up while they are down, and they
    // stay down for another 400 ms before the release ends the dictation.
    keyboard_.keyDown(QStringLiteral("ctrl+alt+space"));
    parlo->waitForPanel(true, 1000);
    pause(400);
    keyboard_.keyUp(QStringLiteral("ctrl+alt+space"));
    // Nothing was said: the dictation ends with a notice whose OK closes the panel.
    click(QStringLiteral("OK"), pushButton, 15000);
    parlo->waitForPanel(false, 3000);
}

// On the bench's 1280×800 screen the Setup window is a fixed 480 wide, no taller than the
// screen, cannot be resized, and its last rows scroll into reach.
TEST_F(WindowScenarios, SetupFitsTheScreenAndItsLastRowsScrollIntoReach) {
    auto parlo = startParlo();
    openSetupFromTray(*parlo);
    const QString setup = waitForWindow(*parlo, setupTitle);
    pause(300);
    // Taken after the pause and reused below for the frame, the size hints, the scroll and the
    // containment checks, so the window must not move or resize in between.
    const QRect window = bench_->windowGeometry(setup);
    const QRect screen(QPoint(0, 0), bench_->screenSize());
    EXPECT_EQ(window.width(), 480);
    EXPECT_TRUE(screen.contains(window))
        << window.x() << "," << window.y() << " " << window.width() << "x" << window.height();
    // The title bar, with the close button, is clear of the tray strip.
    const QRect icon = bench_->windowGeometry(parlo->trayIconWindow());
    const QString extents =
        QString::fromUtf8(bench_->runChecked({QStringLiteral("xprop"), QStringLiteral("-id"), setup,
                                              QStringLiteral("_NET_FRAME_EXTENTS")}));
    // The property lists left, right, top and bottom, so the third number is the title bar's
    // height: "= 1, 1, 22, 4" gives 22. Output without such a list gives 0, which the next check
    // reports.
    const int frameTop = extents.section(u'=', 1).section(u',', 2, 2).trimmed().toInt();
    EXPECT_GT(frameTop, 0) << extents.toStdString();
    // Subtracting the title bar gives the top edge of the whole frame: a window at y 60 with a 22
    // pixel bar starts at 38. QRect::bottom() is the last row inside the icon, so a frame starting
    // on the very next row passes.
    EXPECT_GT(window.top() - frameTop, icon.bottom())
        << "frame top " << window.top() - frameTop << ", icon bottom " << icon.bottom();

    const QString hints =
        QString::fromUtf8(bench_->runChecked({QStringLiteral("xprop"), QStringLiteral("-id"), setup,
                                              QStringLiteral("WM_NORMAL_HINTS")}));
    // A window whose minimum and maximum sizes both equal its current size cannot be resized. The
    // text follows xprop's wording, for example "480 by 700".
    const QString size = QStringLiteral("%1 by %2").arg(window.width()).arg(window.height());
    EXPECT_TRUE(hints.contains(QStringLiteral("minimum size: ") + size) &&
                hints.contains(QStringLiteral("maximum size: ") + size))
        << hints.toStdString();

    scrollToTheEnd(window);
    for (const auto& [name, role] :
         {std::pair{QStringLiteral("Exit"), pushButton},
          std::pair{QStringLiteral("Start at login"), QStringLiteral("check box")}}) {
        const AccessibleControl control = controls_.waitForSettled(application(), name, role, 3000);
        // The whole control must lie within the window after the scroll, not just its centre.
        EXPECT_TRUE(window.contains(control.extents)) << name.toStdString();
    }
    click(QStringLiteral("Start at login"), QStringLiteral("check box"));
    waitUntil([&] { return QFileInfo::exists(autostartEntry()); }, 3000,
              QStringLiteral("the autostart entry"));
}

// The recognition rows show under the language, and choosing the Whisper server writes the
// choice and tells where the audio goes.
TEST_F(WindowScenarios, SetupOffersBothRecognisersAndSwitchesBetweenThem) {
    auto parlo = startParlo();
    openSetupFromTray(*parlo);
    const QString onDevice = QStringLiteral("On-device (instant)");
    const QString accurate = QStringLiteral("Accurate (local Whisper server)");
    // Qt 6.4 reports a checkable radio button as a check box.
    const QString radio = QStringLiteral("check box");
    controls_.waitFor(application(), QStringLiteral("Recognition"), label);
    // Starts from the on-device choice, so the click below is a real change.
    EXPECT_TRUE(controls_.waitForSettled(application(), onDevice, radio, 3000).checked);
    EXPECT_FALSE(controls_.waitFor(application(), accurate, radio).checked);
    EXPECT_TRUE(
        controls_.shows(application(), QStringLiteral("Text is ready the moment you let go.")));

    click(accurate, radio);
    // The click returns before Parlo has handled it, so the control is read afresh on every poll
    // until it shows as checked.
    waitUntil([&] { return controls_.waitFor(application(), accurate, radio).checked; }, 3000,
              QStringLiteral("the accurate recogniser to be chosen"));
    EXPECT_TRUE(
        controls_.shows(application(), QStringLiteral("Audio goes only to the Whisper server")));
    const QString configuration = bench_->environment().value(QStringLiteral("XDG_CONFIG_HOME")) +
                                  QStringLiteral("/parlo/recognition.conf");
    // Reads the bench's configuration file directly through a new settings object. This check does
    // not poll, so it relies on the choice having been written by the time the radio button shows
    // as checked.
    EXPECT_TRUE(Parlo::RecognitionSettings(configuration).accurate());

    click(onDevice, radio);
    waitUntil([&] { return controls_.waitFor(application(), onDevice, radio).checked; }, 3000,
              QStringLiteral("the on-device recogniser to be chosen"));
    EXPECT_FALSE(Parlo::RecognitionSettings(configuration).accurate());
}

// The first start greets the user with a message that points at the tray icon.
TEST_F(WindowScenarios, TheFirstStartMessagePointsAtTheTrayIcon) {
    // The greeting belongs to the first start, which this option asks for; the other scenarios
    // leave it at its default.
    ParloOnBench::Options options;
    options.firstStart = true;
    auto parlo = startParlo(options);
    const QRect icon = bench_->windowGeometry(parlo->trayIconWindow());
    QString message;
    waitUntil(
        [&] {
            message = parlo->visibleWindowTitled(QString());
            return !message.isEmpty();
        },
        5000, QStringLiteral("the first-start message"));
    pause(300);
    const QRect balloon = bench_->windowGeometry(message);
    // Growing the message by 24 pixels on each side lets it stand a little away from the icon: one
    // spanning x 1000 to 1199 accepts an icon centre from 976 to 1223.
    EXPECT_TRUE(balloon.adjusted(-24, -24, 24, 24).contains(icon.center()))
        << "the message at " << balloon.x() << "," << balloon.y() << ", the icon at " << icon.x()
        << "," << icon.y();
}

// Every control of Setup is reached with Tab, in the order they show, and works from the
// keyboard alone; Ctrl+W closes the window.
TEST_F(WindowScenarios, SetupWorksFromTheKeyboardAlone) {
    auto parlo = startParlo();
    openSetupFromTray(*parlo);
    waitForWindow(*parlo, setupTitle);
    pause(300);

    const QStringList walk = tabWalk();
    const QStringList expected{QStringLiteral("Change"),
                               QStringLiteral("Language"),
                               QStringLiteral("Default style"),
                               QStringLiteral("Review before inserting"),
                               QStringLiteral("Keep recent dictations"),
                               QStringLiteral("Start at login"),
                               libraryButton,
                               QStringLiteral("Exit")};
    // Checks order, not an exact match: each name is searched for after the previous hit, so other
    // controls may stand in between. In Change, X, Language the hits are 0 and 2. A missing name
    // gives -1 and fails, but std::max keeps the old position, so the remaining names are still
    // checked.
    qsizetype at = -1;
    for (const QString& name : expected) {
        const qsizetype found = walk.indexOf(name, at + 1);
        EXPECT_GT(found, at) << name.toStdString() << " in " << walk.join(u'|').toStdString();
        at = std::max(at, found);
    }

    // Space and Return are each used on one check box, so both keys are shown to toggle. Review
    // starts off and history starts on, so a single press reverses each.
    tabTo(QStringLiteral("Review before inserting"));
    keyboard_.tap(QStringLiteral("space"));
    tabTo(QStringLiteral("Keep recent dictations"));
    keyboard_.tap(QStringLiteral("Return"));
    tabTo(QStringLiteral("Default style"));
    keyboard_.tap(QStringLiteral("Left"));
    waitForStored(
        [&] {
            auto store = parlo->openStore();
            const QList<ParloCore::Settings*> rows =
                store->mainContext().fetch<ParloCore::Settings>();
            // One poll waits for all three changes in the same row, whatever order Parlo saves
            // them in.
            return !rows.isEmpty() && rows.first()->reviewBeforeInserting() &&
                   !rows.first()->historyEnabled() &&
                   rows.first()->preferredRewritePresetKey() == QStringLiteral("polished");
        },
        QStringLiteral("review on, history off and the Polished style in the store"));

    tabTo(QStringLiteral("Start at login"));
    keyboard_.tap(QStringLiteral("space"));
    waitUntil([&] { return QFileInfo::exists(autostartEntry()); }, 3000,
              QStringLiteral("the autostart entry"));

    // The language menu opens with Return and closes with Escape, leaving the window open.
    tabTo(QStringLiteral("Language"));
    keyboard_.tap(QStringLiteral("Return"));
    // The menu has to be open before Escape is sent, or the key would go to the window instead.
    controls_.waitFor(application(), QStringLiteral("English (United States)"));
    keyboard_.tap(QStringLiteral("Escape"));
    controls_.waitUntilGone(application(), QStringLiteral("English (United States)"));
    EXPECT_FALSE(parlo->visibleWindowTitled(setupTitle).isEmpty());

    keyboard_.tap(QStringLiteral("ctrl+w"));
    waitUntil([&] { return parlo->visibleWindowTitled(setupTitle).isEmpty(); }, 3000,
              QStringLiteral("Ctrl+W to close Setup"));
}

// The library from the keyboard: the section control, the rows (arrows select, Delete asks),
// the buttons; Escape closes the window.
TEST_F(WindowScenarios, LibraryWorksFromTheKeyboardAlone) {
    ParloOnBench parlo(*bench_, {});
    // Parlo is constructed but not yet started, so both terms are in the store when it comes up.
    seedTerms(parlo, {QStringLiteral("Kubernetes"), QStringLiteral("Okafor")});
    parlo.start();
    openLibrary(parlo);
    controls_.waitFor(application(), QStringLiteral("Okafor"), label);
    pause(300);

    const QStringList walk = tabWalk();
    // Only presence is checked here, not order. "Dictionary" is the name of the list of terms in
    // the walk, and the later steps tab to it.
    for (const QString& name :
         {QStringLiteral("Section"), QStringLiteral("Dictionary"), QStringLiteral("+ Add"),
          QStringLiteral("Import…"), QStringLiteral("Export…")})
        EXPECT_TRUE(walk.contains(name))
            << name.toStdString() << " in " << walk.join(u'|').toStdString();

    // Down selects the second term; Delete asks about it, and the confirmation deletes it.
    tabTo(QStringLiteral("Dictionary"));
    keyboard_.tap(QStringLiteral("Down"));
    keyboard_.tap(QStringLiteral("Delete"));
    // The confirmation opens on "Cancel"; Tab goes on to its "Delete".
    controls_.waitFor(application(), QStringLiteral("Cancel"), pushButton);
    pause(200);
    keyboard_.tap(QStringLiteral("Tab"));
    keyboard_.tap(QStringLiteral("space"));
    // The row's disappearance only proves what the window shows; the store is checked separately
    // below.
    controls_.waitUntilGone(application(), QStringLiteral("Okafor"));
    waitForStored([&] { return storedTerms(parlo) == QStringList{QStringLiteral("Kubernetes")}; },
                  QStringLiteral("the term deleted from the keyboard to leave the store"));
    // The keyboard is back on the rows.
    waitUntil([&] { return focusedName() == QStringLiteral("Dictionary"); }, 3000,
              QStringLiteral("the focus back on the terms after the delete"));

    tabTo(QStringLiteral("Section"));
    keyboard_.tap(QStringLiteral("Right"));
    controls_.waitFor(application(), QStringLiteral("No History"), {});

    keyboard_.tap(QStringLiteral("Escape"));
    waitUntil([&] { return parlo.visibleWindowTitled(libraryTitle).isEmpty(); }, 3000,
              QStringLiteral("Escape to close the library"));
}

// A home without a documents folder: the dialogs start in the home folder, and export and import
// work from the keyboard alone, each handing the keyboard back to the terms.
TEST_F(WindowScenarios, ExportAndImportFromTheKeyboardInAHomeWithoutDocuments) {
    const QString home = bench_->environment().value(QStringLiteral("HOME"));
    // Creates the condition under test by removing the bench home's documents folder.
    QDir(home + QStringLiteral("/Documents")).removeRecursively();
    const QString exported = home + QStringLiteral("/Parlo Dictionary.txt");
    // A file left by an earlier run could bring up an overwrite question, or be taken for this
    // run's export.
    QFile::remove(exported);
    ParloOnBench parlo(*bench_, {});
    seedTerms(parlo, {QStringLiteral("Kubernetes")});
    parlo.start();
    openLibrary(parlo);
    controls_.waitFor(application(), QStringLiteral("Kubernetes"), label);
    pause(300);

    tabTo(QStringLiteral("Export…"));
    keyboard_.tap(QStringLiteral("space"));
    // Qt's own dialog opens in the home folder on the file's default name; its path bar takes
    // a typed path (Tab does not move inside it).
    waitUntil(
        [&] { return controls_.shows(fileChooser(), QStringLiteral("Parlo Dictionary.txt")); },
        10000, QStringLiteral("the default file name in the file chooser"));
    enterPathInFileDialog(exported);
    controls_.waitFor(application(), QStringLiteral("Exported 1 terms."), label);
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << exported.toStdString();
    // The format is one term per line, with a line break after the last one too.
    EXPECT_EQ(file.readAll(), QByteArray("Kubernetes\n"));
    waitUntil([&] { return focusedName() == QStringLiteral("Dictionary"); }, 3000,
              QStringLiteral("the focus back on the terms after the export"));

    // Cancelled, the dialog leaves the keyboard on the terms too.
    tabTo(QStringLiteral("Import…"));
    keyboard_.tap(QStringLiteral("space"));
    // The dialog must be showing before Escape is sent, because in the library window that key
    // closes the library.
    controls_.waitFor(fileChooser(), QStringLiteral("Cancel"), pushButton, 10000);
    pause(300);
    keyboard_.tap(QStringLiteral("Escape"));
    waitUntil([&] { return focusedName() == QStringLiteral("Dictionary"); }, 3000,
              QStringLiteral("the focus back on the terms after a cancel"));

    // The exported file goes into another, empty dictionary.
    parlo.stop();
    // Stop, remove, start: Parlo must be down while its store goes, and the same ParloOnBench
    // object is started again. With the old store kept, the term would count as already present
    // and the import would report none new.
    forgetStore();
    parlo.start();
    openLibrary(parlo);
    controls_.waitFor(application(), QStringLiteral("No Terms"), {});
    pause(300);
    tabTo(QStringLiteral("Import…"));
    keyboard_.tap(QStringLiteral("space"));
    enterPathInFileDialog(exported);
    controls_.waitFor(
        application(),
        QStringLiteral("Imported 1 new terms (0 skipped as blank, too long, or already present)."),
        label);
    EXPECT_EQ(storedTerms(parlo), QStringList{QStringLiteral("Kubernetes")});
    waitUntil([&] { return focusedName() == QStringLiteral("Dictionary"); }, 3000,
              QStringLiteral("the focus back on the terms after the import"));
}

// What a screen reader gets of Setup and of the library: the names, roles and states of their
// texts and controls.
TEST_F(WindowScenarios, WindowsExposeTheirContentToAssistiveTechnologies) {
    // A state left as nullopt is not compared, and neither is an empty description, so each row
    // names only what matters for it.
    struct Expected {
        QString name;
        QString role;
        std::optional<bool> checked = std::nullopt;
        std::optional<bool> enabled = std::nullopt;
        QString description = QString();
    };
    const QString heading = QStringLiteral("heading");
    const QString checkBox = QStringLiteral("check box");
    const QString english = QStringLiteral("English (United States)");
    const auto check = [&](const QList<Expected>& expectations) {
        // Takes one snapshot and does not wait, so callers first wait for a control of the view
        // they check.
        const QList<AccessibleControl> shown = controls_.showing(application());
        for (const Expected& expected : expectations) {
            SCOPED_TRACE(expected.name.toStdString());
            const auto found = std::find_if(shown.begin(), shown.end(), [&](const auto& control) {
                return control.name == expected.name && control.role == expected.role;
            });
            // A failed ASSERT leaves only this lambda: the remaining expectations of the list are
            // skipped, but the test goes on. The message lists every control that was showing.
            ASSERT_NE(found, shown.end()) << AtspiControls::describe(shown).toStdString();
            if (expected.checked) {
                EXPECT_EQ(found->checked, *expected.checked);
            }
            if (expected.enabled) {
                EXPECT_EQ(found->enabled, *expected.enabled);
            }
            if (!expected.description.isEmpty()) {
                EXPECT_EQ(found->description, expected.description);
            }
        }
    };

    ParloOnBench::Options options;
    // The stored style decides which of the three style buttons must read as checked below.
    options.styleKey = QStringLiteral("polished");
    auto parlo = startParlo(options);
    openSetupFromTray(*parlo);
    controls_.waitFor(application(), QStringLiteral("Permissions"), heading);
    check({
        {QStringLiteral("Permissions"), heading},
        {QStringLiteral("Dictation"), heading},
        {QStringLiteral("Status"), heading},
        {QStringLiteral("Microphone"), label},
        {QStringLiteral("Needed so Parlo can insert text into the app you're using."), label},
        {QStringLiteral("Granted"), label},
        {QStringLiteral("Speech (on-device)"), label},
        {QStringLiteral("Ready"), label},
        {QStringLiteral("Concise"), checkBox, false, true},
        {QStringLiteral("Polished"), checkBox, true, true},
        {QStringLiteral("Literal"), checkBox, false, true},
        {QStringLiteral("Review before inserting"), checkBox, false},
        {QStringLiteral("Keep recent dictations"), checkBox, true},
        {QStringLiteral("Exit"), pushButton, std::nullopt, true},
        {QStringLiteral("Language"), QStringLiteral("combo box"), std::nullopt, true, english},
    });

    // The language menu: its items, the chosen one checked.
    click(QStringLiteral("Language"), QStringLiteral("combo box"));
    controls_.waitFor(application(), english, QStringLiteral("menu item"));
    // The item must be showing as well as checked, so the menu is still open here and is closed
    // afterwards.
    check({{english, QStringLiteral("menu item"), true, true}});
    keyboard_.tap(QStringLiteral("Escape"));
    controls_.waitUntilGone(application(), english);

    clickLibraryButton(*parlo);
    waitForWindow(*parlo, libraryTitle);
    controls_.waitFor(application(), QStringLiteral("No Terms"), {});
    check({
        {QStringLiteral("Dictionary"), checkBox, true},
        {QStringLiteral("History"), checkBox, false},
        {QStringLiteral("Language model"), label},
        {QStringLiteral("Import…"), pushButton, std::nullopt, true},
    });

    // Without a language model the rewriting styles are dimmed, and read as disabled.
    parlo.reset();
    options.modelRuntimeAnswers = false;
    parlo = startParlo(options);
    openSetupFromTray(*parlo);
    controls_.waitFor(application(), QStringLiteral("Permissions"), heading);
    // The chosen style stays checked while it is disabled, so the choice is not lost. Literal
    // stays enabled because it needs no rewriting.
    check({
        {QStringLiteral("Concise"), checkBox, false, false},
        {QStringLiteral("Polished"), checkBox, true, false},
        {QStringLiteral("Literal"), checkBox, false, true},
        {QStringLiteral("Exit"), pushButton, std::nullopt, true},
    });
}

TEST_F(WindowScenarios, TermsAddedAndExportedImportIntoAnEmptyStore) {
    auto parlo = startParlo();
    openLibrary(*parlo);
    controls_.waitFor(application(), QStringLiteral("No Terms"), {});

    addTerm(QStringLiteral("Kubernetes"));
    addTerm(QStringLiteral("Okafor"));
    // The labels already show, but the store is polled because the window can run ahead of it.
    waitForStored(
        [&] {
            return storedTerms(*parlo) ==
                   QStringList{QStringLiteral("Kubernetes"), QStringLiteral("Okafor")};
        },
        QStringLiteral("both terms in the store"));

    const QString folder = bench_->filePath(QStringLiteral("export"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString exported = folder + QStringLiteral("/terms.txt");
    click(QStringLiteral("Export…"));
    enterPathInFileDialog(exported);

    controls_.waitFor(application(), QStringLiteral("Exported 2 terms."), label);
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << exported.toStdString();
    EXPECT_EQ(file.readAll(), QByteArray("Kubernetes\nOkafor\n"));

    // Emptying the store is what makes both terms new: the import then reports 2 new and 0
    // skipped, where the old store would have made both duplicates.
    stopAndForgetStore(parlo);
    parlo = startParlo();
    openLibrary(*parlo);
    controls_.waitFor(application(), QStringLiteral("No Terms"), {});
    click(QStringLiteral("Import…"));
    enterPathInFileDialog(exported);

    controls_.waitFor(
        application(),
        QStringLiteral("Imported 2 new terms (0 skipped as blank, too long, or already present)."),
        label);
    // Three separate things are checked after the import: the message, the row in the window and
    // the terms in the store.
    controls_.waitFor(application(), QStringLiteral("Okafor"), label);
    waitForStored(
        [&] {
            return storedTerms(*parlo) ==
                   QStringList{QStringLiteral("Kubernetes"), QStringLiteral("Okafor")};
        },
        QStringLiteral("the imported terms in the store"));
}

TEST_F(WindowScenarios, HistoryRowDeletedAfterConfirmationLeavesTheStore) {
    ParloOnBench parlo(*bench_, {});
    // Two sessions are needed, so that the test can tell the deletion of one row from the loss of
    // the whole history.
    const QString kept = QStringLiteral("send the budget to finance");
    const QString doomed = QStringLiteral("water the garden on sunday");
    seedSessions(parlo, {kept, doomed});
    parlo.start();

    openLibrary(parlo);
    click(QStringLiteral("History"), QStringLiteral("check box"));
    const AccessibleControl row = controls_.waitFor(application(), doomed, label);
    controls_.waitFor(application(), kept, label);

    // Both rows have a Delete button, so the one level with the doomed text is picked.
    const AccessibleControl rowButton = buttonInRowOf(QStringLiteral("Delete"), row);
    pointer_.click(rowButton.centre());
    AccessibleControl confirm;
    // The confirmation's button has the same name and role as the buttons in the rows, so its
    // place tells it apart: it must start more than 40 pixels left of the row's. With the row's
    // button at x 600, one at 559 counts and one at 560 does not. Buttons of other rows in the
    // same column are passed over.
    waitUntil(
        [&] {
            for (const AccessibleControl& control : controls_.showing(application()))
                if (control.role == pushButton && control.name == QStringLiteral("Delete") &&
                    control.extents.x() < rowButton.extents.x() - 40) {
                    confirm = control;
                    return true;
                }
            return false;
        },
        5000, QStringLiteral("the confirmation's Delete button"));
    pointer_.click(confirm.centre());

    // The window must drop the row first; the store must then hold exactly the kept session.
    controls_.waitUntilGone(application(), doomed);
    waitForStored([&] { return storedSessionTexts(parlo) == QStringList{kept}; },
                  QStringLiteral("the deleted row to leave the store"));
}

// The Setup window and both library sections in light and dark, as a user sees them.
TEST_F(WindowScenarios, WindowsInLightAndDark) {
    // The variable puts the pictures in a folder of the caller's choice; without it they go into
    // the bench's own directory.
    const QString directory = qEnvironmentVariableIsSet("PARLO_SCREENSHOT_DIR")
                                  ? qEnvironmentVariable("PARLO_SCREENSHOT_DIR")
                                  : bench_->filePath(QStringLiteral("screenshots"));
    ASSERT_TRUE(QDir().mkpath(directory));
    for (const QString& appearance : {QStringLiteral("light"), QStringLiteral("dark")}) {
        SCOPED_TRACE(appearance.toStdString());
        ParloOnBench::Options options;
        options.appearance = appearance;
        // SetUp clears the store only once per test, so the second pass would otherwise seed on
        // top of the first one's terms and sessions. The first pass's Parlo is gone by then, as it
        // is local to the loop body.
        forgetStore();
        ParloOnBench parlo(*bench_, options);
        seedTerms(parlo, {QStringLiteral("Kubernetes"), QStringLiteral("Okafor"),
                          QStringLiteral("pgvector"), QStringLiteral("Zoë Saldaña")});
        seedSessions(parlo,
                     {QStringLiteral("Send the quarterly numbers to finance before noon."),
                      QStringLiteral("Remind me to call the plumber about the leaking tap in "
                                     "the kitchen, and ask whether Thursday morning works "
                                     "for him or if Friday is better.")});
        parlo.start();
        // The pause lets the window finish drawing. The check only asks for a non-empty file and
        // compares no pictures, so the look is left to a person. In the light pass "setup" becomes
        // setup-on-bench-light.png.
        const auto shoot = [&](const QString& window, const QString& name) {
            pause(400);
            const QString path =
                QStringLiteral("%1/%2-on-bench-%3.png").arg(directory, name, appearance);
            bench_->screenshot(path, window);
            EXPECT_GT(QFileInfo(path).size(), 0) << path.toStdString();
        };

        openSetupFromTray(parlo);
        shoot(waitForWindow(parlo, setupTitle), QStringLiteral("setup"));

        clickLibraryButton(parlo);
        // The same window id serves for the move and for both pictures, as switching sections
        // stays in the same window.
        const QString library = waitForWindow(parlo, libraryTitle);
        // Away from the tray strip along the top edge, which would cover a corner of it.
        bench_->runChecked({QStringLiteral("xdotool"), QStringLiteral("windowmove"), library,
                            QStringLiteral("20"), QStringLiteral("80")});
        controls_.waitFor(application(), QStringLiteral("pgvector"), label);
        shoot(library, QStringLiteral("library-dictionary"));

        click(QStringLiteral("History"), QStringLiteral("check box"));
        // Waiting for a text from the new section keeps the picture from showing the previous one.
        controls_.waitFor(application(),
                          QStringLiteral("Send the quarterly numbers to finance before noon."),
                          label);
        shoot(library, QStringLiteral("library-history"));
    }
}

} // namespace
