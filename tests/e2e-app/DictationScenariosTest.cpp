#include "BenchScenarios.h"
#include "ParloOnBench.h"
#include "bench/AtspiControls.h"
#include "bench/AtspiFocusReader.h"
#include "bench/BenchKeyboard.h"
#include "bench/BenchMicrophone.h"
#include "bench/BenchPointer.h"
#include "bench/BenchTarget.h"
#include "bench/BenchWait.h"
#include "bench/DesktopBench.h"
#include "bench/SpeechSamples.h"
#include "support/BackgroundWhisperServer.h"

#include "ParloCore/store/DictationSessionRecord.h"
#include "ParloCore/store/Store.h"

#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace ParloBench;
using namespace std::chrono_literals;

namespace {

// The same text is synthesised to speech and compared with what was typed. expectMostOfSentence()
// splits it as it stands, so a capital letter or a punctuation mark in it would keep that word
// from matching.
const QString sentence = SpeechSamples::clearSentence();

class DictationScenarios : public BenchScenarios {
protected:
    static void SetUpTestSuite() { startBench(sentence); }
    static void TearDownTestSuite() { stopBench(); }

    // The target lives as long as the suite, so text from an earlier scenario would still be in
    // its fields. waitForText() takes any text as the result, hence all three are emptied.
    // Scenarios that loop over cases call this again themselves.
    void SetUp() override {
        for (const QString& field :
             {QStringLiteral("line"), QStringLiteral("area"), QStringLiteral("password")})
            target_->setText(field, {});
    }

    QString waitForText(const QString& field, int timeoutMs = 15000) {
        QString text;
        // Text may arrive in pieces: the wait ends at the first sign of it, and the field is read
        // again after a short pause to return the whole insertion.
        waitUntil(
            [&] {
                text = target_->field(field).text;
                return !text.isEmpty();
            },
            timeoutMs, QStringLiteral("text in the target's %1 field").arg(field));
        pause(300); // the rest of the insertion
        return target_->field(field).text;
    }

    // Half of the sentence's words must be there.
    static void expectMostOfSentence(const QString& typed) {
        // Lower case comes first, because the pattern keeps only a to z and spaces: "Send it,
        // now." becomes "send it now".
        const QStringList heard = typed.toLower()
                                      .remove(QRegularExpression(QStringLiteral("[^a-z ]")))
                                      .split(u' ', Qt::SkipEmptyParts);
        const QStringList said = sentence.split(u' ');
        qsizetype found = 0;
        for (const QString& word : said)
            found += heard.contains(word) ? 1 : 0;
        // Recognition is not exact, so half is enough. Doubling avoids the rounding of a division:
        // of 9 words, 4 give 8 and fail, 5 give 10 and pass.
        EXPECT_GE(found * 2, said.size()) << "typed: " << typed.toStdString();
    }

    void clickButton(const QString& name, int timeoutMs = 5000) {
        // The position is taken only once the control has settled, since a card still moving or
        // growing could put the click beside the button.
        pointer_.click(
            controls_.waitForSettled(application(), name, QStringLiteral("push button"), timeoutMs)
                .centre());
    }

    static QString application() { return QString::fromLatin1(ParloOnBench::application); }

    // The sound server's recording streams of process `pid`.
    static int microphoneStreams(pid_t pid) {
        const QByteArray listing = bench_->runChecked(
            {QStringLiteral("pactl"), QStringLiteral("list"), QStringLiteral("source-outputs")});
        return int(
            listing.count(QStringLiteral("application.process.id = \"%1\"").arg(pid).toUtf8()));
    }

    // An element a screen reader should find: its role and name, and the states to check.
    struct Readable {
        QString role;
        QString name;
        // Left empty, a state is not compared; false is a real expectation.
        std::optional<bool> checked = std::nullopt;
        std::optional<bool> enabled = std::nullopt;
    };

    // Starts parlo with review on, focuses `field` and dictates until the review card shows.
    std::unique_ptr<ParloOnBench> dictateToTheCard(const QString& field) {
        ParloOnBench::Options options;
        options.reviewBeforeInserting = true;
        auto parlo = startParlo(options);
        target_->focus(field);
        dictateHolding();
        controls_.waitForSettled(application(), QStringLiteral("Insert at Cursor"), pushButton,
                                 15000);
        return parlo;
    }

    // Expects each of `expected` among what parlo shows over AT-SPI now.
    void expectReadable(const QList<Readable>& expected) const {
        // One snapshot serves all elements. Nothing is waited for here, so the caller has to wait
        // for the panel's state first.
        const QList<AccessibleControl> shown = controls_.showing(application());
        for (const Readable& element : expected) {
            const bool found =
                std::any_of(shown.begin(), shown.end(), [&](const AccessibleControl& control) {
                    // Role and name must both match, which tells the heading "Literal" from the
                    // check box of the same name. One fitting control is enough.
                    return control.role == element.role && control.name == element.name &&
                           (!element.checked || control.checked == *element.checked) &&
                           (!element.enabled || control.enabled == *element.enabled);
                });
            EXPECT_TRUE(found) << element.role.toStdString() << " \"" << element.name.toStdString()
                               << "\" in " << AtspiControls::describe(shown).toStdString();
        }
    }

    // Expects these push buttons, each enabled or not.
    void expectButtons(const QList<std::pair<QString, bool>>& enabledByName) const {
        QList<Readable> buttons;
        for (const auto& [name, enabled] : enabledByName)
            buttons.append({pushButton, name, std::nullopt, enabled});
        expectReadable(buttons);
    }

    static inline const QString checkBox = QStringLiteral("check box");
    static inline const QString heading = QStringLiteral("heading");
    static inline const QString label = QStringLiteral("label");
    static inline const QString pushButton = QStringLiteral("push button");

    BenchPointer pointer_{*bench_};
    AtspiControls controls_;
    AtspiFocusReader focusReader_;
};

TEST_F(DictationScenarios, HoldSpeakReleaseTypesTheTranscriptThenTheToastHides) {
    auto parlo = startParlo();
    target_->focus(QStringLiteral("area"));

    // The key stays down from here until after the playback, so the panel can be measured while
    // capture goes on.
    keyboard_.keyDown(shortcutKey);
    parlo->waitForPanel(true, 10000);
    // Appears centred, its bottom edge 80 px above the bottom of the screen (the bench has no
    // bottom panel), without taking the keyboard focus.
    const QRect panel = parlo->panelGeometry();
    const QSize screen = bench_->screenSize();
    // QRect::center() rounds down: a panel 400 px wide at x 760 on a 1920 px screen has its centre
    // at 959, not 960, hence the tolerance of 1.
    EXPECT_NEAR(panel.center().x(), screen.width() / 2, 1);
    EXPECT_EQ(panel.y() + panel.height(), screen.height() - 80);
    EXPECT_EQ(target_->report().focus, QStringLiteral("area"));
    microphone_.play(speech_->wavPath);
    pause(250);
    keyboard_.keyUp(shortcutKey);
    expectMostOfSentence(waitForText(QStringLiteral("area")));
    // Starts once the text has been read back; the panel must then stay for at least 3 s more.
    QElapsedTimer sinceTyped;
    sinceTyped.start();

    controls_.waitFor(application(), QStringLiteral("Undo"), QStringLiteral("push button"));
    parlo->waitForPanel(false, 8000);
    EXPECT_GE(sinceTyped.elapsed(), 3000);
    EXPECT_EQ(target_->report().focus, QStringLiteral("area"));
}

TEST_F(DictationScenarios, DoubleTapLatchesAndTheNextPressEnds) {
    auto parlo = startParlo();
    target_->focus(QStringLiteral("line"));

    // No key is held after the double tap, so only the latch keeps the capture going while the
    // sentence plays.
    keyboard_.doubleTap(shortcutKey, 120);
    parlo->waitForPanel(true, 10000);
    microphone_.play(speech_->wavPath);
    pause(250);
    EXPECT_TRUE(target_->field(QStringLiteral("line")).text.isEmpty()) << "typed while latched";
    keyboard_.tap(shortcutKey);

    expectMostOfSentence(waitForText(QStringLiteral("line")));
}

TEST_F(DictationScenarios, EscapeDuringCaptureTypesNothing) {
    auto parlo = startParlo();
    target_->focus(QStringLiteral("line"));

    keyboard_.keyDown(shortcutKey);
    microphone_.play(speech_->wavPath);
    keyboard_.tap(QStringLiteral("Escape"));
    keyboard_.keyUp(shortcutKey);

    parlo->waitForPanel(false, 10000);
    pause(2000);
    EXPECT_EQ(target_->field(QStringLiteral("line")).text, QString());

    // The shortcut let go within a millisecond of Escape, before it: no key stays down, and the
    // next hold dictates.
    keyboard_.keyDown(shortcutKey);
    microphone_.play(speech_->wavPath);
    keyboard_.keysAtOnce({"+Escape", "-" + shortcutKey, "-Escape"});
    parlo->waitForPanel(false, 10000);
    pause(1000);
    EXPECT_EQ(target_->field(QStringLiteral("line")).text, QString());
    dictateHolding();
    expectMostOfSentence(waitForText(QStringLiteral("line")));
}

// Right Ctrl also plays Control: Right Ctrl+A and Right Ctrl+C are the user's own shortcuts
// and must leave the microphone off, however short or long they are held.
TEST_F(DictationScenarios, ChordsWithTheShortcutKeyLeaveTheMicrophoneOff) {
    struct Case {
        const char* name;
        std::function<void()> play;
        bool dictates;
    };
    const auto chord = [this](const QString& key, int heldMs) {
        keyboard_.keyDown(shortcutKey);
        pause(heldMs / 2);
        keyboard_.tap(key);
        pause(heldMs / 2);
        keyboard_.keyUp(shortcutKey);
    };
    const Case cases[] = {
        {"two quick chords within the latch window",
         [&] {
             chord(QStringLiteral("a"), 100);
             pause(200);
             chord(QStringLiteral("c"), 100);
         },
         false},
        {"a long chord over speech",
         [&] {
             keyboard_.keyDown(shortcutKey);
             pause(400);
             keyboard_.tap(QStringLiteral("c"));
             microphone_.play(speech_->wavPath);
             keyboard_.keyUp(shortcutKey);
         },
         false},
        {"a quick chord, then a real hold",
         [&] {
             chord(QStringLiteral("a"), 100);
             pause(150);
             dictateHolding();
         },
         true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        SetUp();
        auto parlo = startParlo();
        target_->focus(QStringLiteral("line"));

        test.play();
        if (test.dictates)
            expectMostOfSentence(waitForText(QStringLiteral("line")));
        parlo->waitForPanel(false, 8000);
        waitUntil([&] { return microphoneStreams(parlo->process().pid()) == 0; }, 3000,
                  QStringLiteral("parlo's microphone stream to close"));
        pause(1500);
        EXPECT_TRUE(parlo->visiblePanelWindow().isEmpty()) << "the panel came back";
        EXPECT_EQ(microphoneStreams(parlo->process().pid()), 0) << "the microphone is on";
        if (!test.dictates) {
            EXPECT_EQ(target_->field(QStringLiteral("line")).text, QString());
        }
    }
}

TEST_F(DictationScenarios, ReviewCardInsertsAtTheCursorAndUndoRemovesIt) {
    ParloOnBench::Options options;
    options.reviewBeforeInserting = true;
    auto parlo = startParlo(options);
    target_->focus(QStringLiteral("area"));

    dictateHolding();
    controls_.waitFor(application(), QStringLiteral("Insert at Cursor"), {}, 15000);
    EXPECT_TRUE(target_->field(QStringLiteral("area")).text.isEmpty()) << "typed before Insert";
    const QList<AccessibleControl> card = controls_.showing(application());
    // What a screen reader gets of the card: the card's title, the transcript, the style
    // segments with the one in use checked, and the buttons with their states.
    EXPECT_TRUE(std::any_of(card.begin(), card.end(), [](const AccessibleControl& control) {
        // The exact transcript isn't known in advance, so a label of five words or more is taken
        // for it; shorter labels don't count.
        return control.role == label && control.name.split(u' ', Qt::SkipEmptyParts).size() >= 5;
    })) << "no transcript";
    expectReadable({
        {heading, QStringLiteral("Literal")},
        {checkBox, QStringLiteral("Literal"), true},
        {checkBox, QStringLiteral("Polished"), false},
    });
    expectButtons({{QStringLiteral("Insert at Cursor"), true}, {QStringLiteral("Edit"), true}});
    clickButton(QStringLiteral("Insert at Cursor"));

    expectMostOfSentence(waitForText(QStringLiteral("area")));
    EXPECT_EQ(target_->report().focus, QStringLiteral("area"));

    clickButton(QStringLiteral("Undo"));
    waitUntil([&] { return target_->field(QStringLiteral("area")).text.isEmpty(); }, 5000,
              QStringLiteral("Undo to remove the text"));
}

// Chromium started as a user starts it, without its accessibility flag: the dictation is typed
// into the page's focused text area, and Undo takes it back.
TEST_F(DictationScenarios, ChromiumStartedPlainlyReceivesTheTextAndItsUndo) {
    auto parlo = startParlo();
    BenchTarget browser(*bench_, TargetKind::chromiumPlain);
    browser.setText(QStringLiteral("area"), {});
    browser.focus(QStringLiteral("area"));

    dictateHolding();
    QString typed;
    waitUntil(
        [&] {
            typed = browser.field(QStringLiteral("area")).text;
            return !typed.isEmpty();
        },
        15000, QStringLiteral("text in Chromium's text area"));
    pause(300);
    expectMostOfSentence(browser.field(QStringLiteral("area")).text);

    clickButton(QStringLiteral("Undo"));
    waitUntil([&] { return browser.field(QStringLiteral("area")).text.isEmpty(); }, 5000,
              QStringLiteral("Undo to remove the text from Chromium"));
    EXPECT_EQ(browser.report().focus, QStringLiteral("area"));
}

// What a screen reader reads of the panel through a dictation: the progress line, the review
// card with its buttons' states (while editing as well), the confirmation, and a notice with its
// message besides its OK.
TEST_F(DictationScenarios, PanelStatesReadByAScreenReader) {
    // A fixed answer makes the transcript known word for word, so the card can be searched for
    // exactly this text.
    const QString answer = QStringLiteral("Send the report before the meeting tomorrow.");
    // Declared before parlo and so destroyed after it: the server is there for as long as parlo
    // may call it.
    ParloTesting::BackgroundWhisperServer whisper;
    // A slow server keeps the panel on its progress line long enough to read it.
    whisper.setFallbackAnswer({answer, 1200ms, 200});
    ParloOnBench::Options options;
    options.reviewBeforeInserting = true;
    options.whisperServer = whisper.baseUrl();
    auto parlo = startParlo(options);
    target_->focus(QStringLiteral("area"));

    dictateHolding();
    controls_.waitFor(application(), QStringLiteral("Transcribing…"), label, 5000);
    controls_.waitForSettled(application(), QStringLiteral("Insert at Cursor"), pushButton, 15000);
    EXPECT_TRUE(controls_.shows(application(), answer))
        << AtspiControls::describe(controls_.showing(application())).toStdString();
    expectReadable({
        {heading, QStringLiteral("Literal")},
        {QStringLiteral("panel"), QStringLiteral("Style")},
        {checkBox, QStringLiteral("Literal"), true, true},
    });
    // Retry is shown but off: with the Literal style there is no rewrite to run again.
    expectButtons({{QStringLiteral("Edit"), true},
                   {QStringLiteral("Retry"), false},
                   {QStringLiteral("Copy"), true},
                   {QStringLiteral("Dismiss"), true},
                   {QStringLiteral("Insert at Cursor"), true}});

    clickButton(QStringLiteral("Edit"));
    controls_.waitFor(application(), QStringLiteral("Done"), pushButton);
    // The button may appear before the others have changed their states, and expectButtons() looks
    // only once.
    pause(300);
    // While the editor is open, Copy and Insert at Cursor are off; Done has to close it before the
    // text can be used.
    expectButtons({{QStringLiteral("Done"), true},
                   {QStringLiteral("Copy"), false},
                   {QStringLiteral("Dismiss"), true},
                   {QStringLiteral("Insert at Cursor"), false}});
    clickButton(QStringLiteral("Done"));
    controls_.waitFor(application(), QStringLiteral("Edit"), pushButton);
    pause(300);
    expectButtons({{QStringLiteral("Insert at Cursor"), true}});

    clickButton(QStringLiteral("Insert at Cursor"));
    controls_.waitFor(application(), QStringLiteral("Inserted at cursor"), label);
    expectButtons({{QStringLiteral("Undo"), true}, {QStringLiteral("Done"), true}});
    clickButton(QStringLiteral("Done"));
    parlo->waitForPanel(false, 5000);

    // Nothing said: the notice's message is read, not only its button.
    keyboard_.keyDown(shortcutKey);
    pause(400);
    keyboard_.keyUp(shortcutKey);
    controls_.waitFor(application(), QStringLiteral("OK"), pushButton, 15000);
    expectReadable({{label, QStringLiteral("Didn't catch anything.")}});
    clickButton(QStringLiteral("OK"));
    parlo->waitForPanel(false, 5000);
}

// The review card answers Return and Escape while the keyboard focus stays in the target, until
// the user types on there.
// Return and Escape typed in the target are the card's for as long as it shows, also after a
// stray key the user typed there.
TEST_F(DictationScenarios, ReviewCardAnswersReturnAndEscapeTypedInTheTarget) {
    struct Case {
        const char* name;
        QString typedFirst; // typed into the target while the card shows
        QString key;
        bool inserts;
    };
    const Case cases[] = {
        {"Return inserts", {}, QStringLiteral("Return"), true},
        {"Escape dismisses", {}, QStringLiteral("Escape"), false},
        {"Return after typing on inserts", QStringLiteral("ok"), QStringLiteral("Return"), true},
        {"Escape after typing on dismisses", QStringLiteral("ok"), QStringLiteral("Escape"), false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        SetUp();
        auto parlo = dictateToTheCard(QStringLiteral("area"));
        ASSERT_EQ(target_->report().focus, QStringLiteral("area"));
        if (!test.typedFirst.isEmpty()) {
            keyboard_.type(test.typedFirst);
            waitUntil(
                [&] { return target_->field(QStringLiteral("area")).text == test.typedFirst; },
                3000, QStringLiteral("the stray keys in the target"));
        }
        keyboard_.tap(test.key);

        if (test.inserts) {
            waitUntil(
                [&] { return target_->field(QStringLiteral("area")).text != test.typedFirst; },
                15000, QStringLiteral("the insertion"));
            pause(300);
            const QString typed = target_->field(QStringLiteral("area")).text;
            EXPECT_TRUE(typed.startsWith(test.typedFirst)) << typed.toStdString();
            expectMostOfSentence(typed);
            EXPECT_FALSE(typed.contains(u'\n')) << "the Return reached the target";
        } else {
            parlo->waitForPanel(false, 5000);
            pause(500);
            EXPECT_EQ(target_->field(QStringLiteral("area")).text, test.typedFirst);
        }
        EXPECT_EQ(target_->report().focus, QStringLiteral("area"));
    }
}

// Every action of the card by its key while the target keeps the focus, after a stray key.
TEST_F(DictationScenarios, ReviewCardActionsByKeyWhileTheTargetKeepsTheFocus) {
    ParloOnBench::Options options;
    options.reviewBeforeInserting = true;
    options.chatAnswer = QStringLiteral("Rewritten by the model.");
    auto parlo = startParlo(options);
    target_->setText(QStringLiteral("area"), QStringLiteral("and then"));
    target_->focus(QStringLiteral("area"));
    target_->setCaret(QStringLiteral("area"), 8);

    dictateHolding();
    controls_.waitForSettled(application(), QStringLiteral("Insert at Cursor"), pushButton, 15000);
    expectReadable({{label, QStringLiteral("Return Insert · Esc Dismiss · Alt+E Edit · Alt+C Copy "
                                           "· Alt+R Retry · Alt+1, Alt+2, Alt+3 Style")}});
    // Each button tells a screen reader its key.
    const QList<AccessibleControl> card = controls_.showing(application());
    for (const auto& [button, key] :
         {std::pair{"Edit", "Alt+E"}, std::pair{"Copy", "Alt+C"}, std::pair{"Dismiss", "Esc"},
          std::pair{"Insert at Cursor", "Return"}}) {
        EXPECT_TRUE(std::any_of(card.begin(), card.end(),
                                [&](const AccessibleControl& control) {
                                    return control.role == pushButton &&
                                           control.name == QLatin1String(button) &&
                                           control.description == QLatin1String(key);
                                }))
            << button << " in " << AtspiControls::describe(card).toStdString();
    }
    keyboard_.tap(QStringLiteral("Tab"));
    waitUntil([&] { return target_->field(QStringLiteral("area")).text == "and then\t"; }, 3000,
              QStringLiteral("the stray Tab in the target"));
    keyboard_.tap(QStringLiteral("BackSpace"));

    // As fast as a typist's, with no gap between the keys: neither Alt nor C may stay down, so
    // a plain E that follows is the target's letter, not Alt+E.
    keyboard_.tapAtOnce(QStringLiteral("alt+c"));
    controls_.waitFor(application(), QStringLiteral("Copied"), label);
    keyboard_.type(QStringLiteral("e"));
    waitUntil([&] { return target_->field(QStringLiteral("area")).text == "and thene"; }, 3000,
              QStringLiteral("the plain E in the target"));
    keyboard_.tap(QStringLiteral("BackSpace"));
    waitUntil([&] { return target_->field(QStringLiteral("area")).text == "and then"; }, 3000,
              QStringLiteral("the plain E taken back"));
    EXPECT_EQ(target_->report().focus, QStringLiteral("area"));
    controls_.waitForSettled(application(), QStringLiteral("Edit"), pushButton);

    keyboard_.tap(QStringLiteral("alt+2"));
    controls_.waitFor(application(), QStringLiteral("Polished"), heading, 10000);
    expectReadable({{checkBox, QStringLiteral("Polished"), true}});
    keyboard_.tap(QStringLiteral("alt+3"));
    waitUntil(
        [&] {
            const QList<AccessibleControl> shown = controls_.showing(application());
            return std::any_of(shown.begin(), shown.end(), [](const AccessibleControl& control) {
                return control.role == checkBox && control.name == "Literal" && control.checked;
            });
        },
        5000, QStringLiteral("the Literal style chosen"));
    keyboard_.tap(QStringLiteral("alt+2"));
    controls_.waitFor(application(), QStringLiteral("Polished"), heading, 10000);
    EXPECT_EQ(target_->report().focus, QStringLiteral("area"));

    // The editor opens on the text as the card shows it, not as it will be fitted to "and then".
    // Alt+E and its Done come as fast as a typist's: neither Alt nor E may stay down.
    keyboard_.tapAtOnce(QStringLiteral("alt+e"));
    controls_.waitForSettled(application(), QStringLiteral("Done"), pushButton);
    waitUntil(
        [&] {
            const QList<AccessibleControl> shown = controls_.showing(application());
            return std::any_of(shown.begin(), shown.end(), [](const AccessibleControl& control) {
                return control.text == QStringLiteral("Rewritten by the model.");
            });
        },
        5000, QStringLiteral("the editor holding the rewrite as the model gave it"));
    keyboard_.tapAtOnce(QStringLiteral("alt+e"));
    controls_.waitForSettled(application(), QStringLiteral("Edit"), pushButton);
    waitUntil([&] { return target_->report().focus == QStringLiteral("area"); }, 5000,
              QStringLiteral("the focus back in the target"));
    EXPECT_EQ(target_->field(QStringLiteral("area")).text, QStringLiteral("and then"));

    keyboard_.tap(QStringLiteral("Return"));
    waitUntil(
        [&] {
            return target_->field(QStringLiteral("area")).text ==
                   QStringLiteral("and then rewritten by the model.");
        },
        10000, QStringLiteral("the rewrite joined to the sentence in the target"));
}

// The card follows the focus while it shows: a field that takes text enables Insert, a
// password field blocks it, and Return then says why instead of typing.
TEST_F(DictationScenarios, ReviewCardBlockFollowsTheFocus) {
    {
        auto parlo = startParlo();
        target_->focus(QStringLiteral("password"));
        dictateHolding();
        controls_.waitForSettled(application(), QStringLiteral("Insert at Cursor"), pushButton,
                                 15000);
        expectButtons({{QStringLiteral("Insert at Cursor"), false}});
        target_->focus(QStringLiteral("line"));
        waitUntil([&] { return !controls_.shows(application(), QStringLiteral("password")); }, 5000,
                  QStringLiteral("the password note to go"));
        expectButtons({{QStringLiteral("Insert at Cursor"), true}});
        keyboard_.tap(QStringLiteral("Return"));
        expectMostOfSentence(waitForText(QStringLiteral("line")));
        EXPECT_EQ(target_->field(QStringLiteral("password")).text, QString());
    }
    SetUp();
    {
        auto parlo = dictateToTheCard(QStringLiteral("line"));
        expectButtons({{QStringLiteral("Insert at Cursor"), true}});
        target_->focus(QStringLiteral("password"));
        keyboard_.tap(QStringLiteral("Return"));
        controls_.waitFor(application(),
                          QStringLiteral("Insert failed: the focused field is a password field"),
                          label, 5000);
        EXPECT_TRUE(controls_.shows(application(), QStringLiteral("is a password field, so")));
        pause(500);
        EXPECT_EQ(target_->field(QStringLiteral("password")).text, QString());
        EXPECT_FALSE(parlo->visiblePanelWindow().isEmpty()) << "the card went away";
    }
}

// A dismissed card leaves its text in the tray's "Copy Last Dictation", and nothing in the
// history; a newer capture does not take it away.
TEST_F(DictationScenarios, TrayCopiesTheLastDictationAfterADismissal) {
    auto parlo = dictateToTheCard(QStringLiteral("line"));
    const auto recorded = [&] {
        return parlo->openStore()->mainContext().count<ParloCore::DictationSessionRecord>();
    };
    const auto recordedBefore = recorded();
    keyboard_.tap(QStringLiteral("Escape"));
    parlo->waitForPanel(false, 5000);
    // A press that is let go at once ends in nothing.
    keyboard_.tap(shortcutKey);
    parlo->waitForPanel(false, 5000);

    // The tray's menu is not on the accessibility bus: it is worked from the keyboard, third item.
    pointer_.rightClick(bench_->windowGeometry(parlo->trayIconWindow()).center());
    pause(500);
    for (int item = 0; item < 3; ++item)
        keyboard_.tap(QStringLiteral("Down"));
    keyboard_.tap(QStringLiteral("Return"));
    target_->focus(QStringLiteral("line"));
    keyboard_.tap(QStringLiteral("ctrl+v"));
    expectMostOfSentence(waitForText(QStringLiteral("line")));
    EXPECT_EQ(recorded(), recordedBefore) << "the dismissed dictation reached the history";
}

TEST_F(DictationScenarios, EditingInTheReviewCardTakesTheKeyboardAndGivesItBack) {
    ParloOnBench::Options options;
    options.reviewBeforeInserting = true;
    auto parlo = startParlo(options);
    target_->focus(QStringLiteral("line"));

    dictateHolding();
    controls_.waitForSettled(application(), QStringLiteral("Edit"), pushButton, 15000);
    // Opening and closing the editor leaves the card where it was.
    const QRect card = parlo->panelGeometry();
    clickButton(QStringLiteral("Edit"));
    controls_.waitForSettled(application(), QStringLiteral("Done"), pushButton);
    clickButton(QStringLiteral("Done"));
    controls_.waitForSettled(application(), QStringLiteral("Edit"), pushButton);
    // Gives the card time to finish changing size, so that the geometry read next is the final
    // one.
    pause(300);
    const QRect afterEditing = parlo->panelGeometry();
    EXPECT_EQ(afterEditing, card) << afterEditing.y() << " " << afterEditing.height() << " after "
                                  << card.y() << " " << card.height();

    clickButton(QStringLiteral("Edit"));
    // The editor needs the keyboard focus before the keys are sent, or they would go to the
    // target's line field.
    pause(500);
    keyboard_.tap(QStringLiteral("ctrl+a"));
    keyboard_.type(QStringLiteral("Edited by hand"));
    clickButton(QStringLiteral("Done"));
    clickButton(QStringLiteral("Insert at Cursor"));

    EXPECT_EQ(waitForText(QStringLiteral("line")), QStringLiteral("Edited by hand"));
    EXPECT_EQ(target_->report().focus, QStringLiteral("line"));
}

TEST_F(DictationScenarios, PasswordFieldGetsTheReviewCardAndNothingTyped) {
    // The options don't ask for review; the card comes up because of the field alone.
    auto parlo = startParlo();
    target_->focus(QStringLiteral("password"));

    dictateHolding();
    controls_.waitFor(application(), QStringLiteral("Insert at Cursor"),
                      QStringLiteral("push button"), 15000);
    EXPECT_TRUE(controls_.shows(application(), QStringLiteral("is a password field")))
        << AtspiControls::describe(controls_.showing(application())).toStdString();
    pause(500);
    EXPECT_EQ(target_->field(QStringLiteral("password")).text, QString());
}

TEST_F(DictationScenarios, PolishedStyleTypesTheRewriteOrTheLiteralTextWhenTheRuntimeIsDown) {
    // With the runtime down no rewrite can be had, and the literal transcript has to be typed
    // instead.
    for (const bool runtimeAnswers : {true, false}) {
        SCOPED_TRACE(runtimeAnswers ? "runtime answers" : "runtime down");
        SetUp();
        ParloOnBench::Options options;
        options.styleKey = QStringLiteral("polished");
        options.modelRuntimeAnswers = runtimeAnswers;
        auto parlo = startParlo(options);
        target_->focus(QStringLiteral("line"));

        dictateHolding();
        const QString typed = waitForText(QStringLiteral("line"));
        if (runtimeAnswers) {
            // startParlo() takes its options by value, so this copy can still be read for the
            // expected answer.
            EXPECT_EQ(typed, options.chatAnswer);
            EXPECT_EQ(parlo->modelRuntime().requestsTo("/api/chat").size(), 1u);
        } else {
            expectMostOfSentence(typed);
        }
    }
}

// Accurate recognition: the stand-in Whisper server answers in order; the first segment closes at
// the pause in the middle of the dictation and is sent while the shortcut is still held.
TEST_F(DictationScenarios, AccurateRecognitionSendsSegmentsWhileSpeakingAndTypesTheServersText) {
    ParloTesting::BackgroundWhisperServer whisper;
    whisper.answerInOrder({{QStringLiteral("Please send the report to kubernetes."), 100ms, 200},
                           {QStringLiteral(" And call me when you can. "), 100ms, 200}});
    whisper.setFallbackAnswer({QString(), 0ms, 200});
    ParloOnBench::Options options;
    options.whisperServer = whisper.baseUrl();
    options.dictionaryTerms = {QStringLiteral("Kubernetes")};
    auto parlo = startParlo(options);
    target_->focus(QStringLiteral("area"));

    keyboard_.keyDown(shortcutKey);
    pause(150);
    microphone_.play(speech_->wavPath);
    // Silence between two playings of the sentence, long enough to close the first segment while
    // the key is down.
    pause(1500);
    microphone_.play(speech_->wavPath);
    pause(250);
    // Taken just before the release, so an upload that arrived earlier can't have been caused by
    // it.
    const auto released = std::chrono::steady_clock::now();
    keyboard_.keyUp(shortcutKey);

    // The two answers end up separated by one space, the trailing space is dropped, and
    // "kubernetes" takes the spelling of the dictionary term.
    EXPECT_EQ(waitForText(QStringLiteral("area")),
              QStringLiteral("Please send the report to Kubernetes. And call me when you can."));
    const auto uploads = whisper.uploads();
    ASSERT_GE(uploads.size(), 2u);
    EXPECT_LT(uploads.front().arrivedAt, released) << "the first segment waited for the release";
    for (const auto& upload : uploads) {
        EXPECT_EQ(upload.path, "/v1/audio/transcriptions");
        EXPECT_EQ(upload.fields.value("prompt"), "Kubernetes");
        EXPECT_EQ(upload.fields.value("language"), "en");
        const auto format = ParloTesting::StandInWhisperServer::wavFormat(upload.wav);
        // The format is dereferenced below, so a WAV that can't be read has to stop the test here.
        ASSERT_TRUE(format);
        EXPECT_EQ(format->sampleRate, 16000);
        EXPECT_EQ(format->channels, 1);
        EXPECT_EQ(format->bitsPerSample, 16);
        // At 16000 samples a second, 8000 are half a second; each segment must be longer than
        // that.
        EXPECT_GT(format->samples, 16000 / 2);
    }
}

// Accurate recognition in two clicks: Parlo runs whisper.cpp's server itself (here its
// stand-in, found where the user gave it) and types what that server heard.
TEST_F(DictationScenarios, AccurateRecognitionThroughTheServerParloRuns) {
    ParloOnBench::Options options;
    options.managedWhisperProgram = QStringLiteral(STAND_IN_WHISPER_SERVER);
    auto parlo = startParlo(options);
    parlo->waitForManagedWhisperServer();
    target_->focus(QStringLiteral("area"));

    dictateHolding();
    EXPECT_EQ(waitForText(QStringLiteral("area")), QStringLiteral("Whisper heard this."));
}

// A server that fails every segment: the on-device text is typed and the toast says so.
TEST_F(DictationScenarios, AccurateRecognitionFallsBackToOnDeviceTextWhenTheServerFails) {
    ParloTesting::BackgroundWhisperServer whisper;
    whisper.setFallbackAnswer({QString(), 0ms, 500});
    ParloOnBench::Options options;
    options.whisperServer = whisper.baseUrl();
    auto parlo = startParlo(options);
    target_->focus(QStringLiteral("area"));

    dictateHolding();
    expectMostOfSentence(waitForText(QStringLiteral("area")));
    // At least one upload shows that the server was tried and not simply passed over.
    EXPECT_GE(whisper.uploads().size(), 1u);
    waitUntil([&] { return controls_.shows(application(), QStringLiteral("on-device text used")); },
              5000, QStringLiteral("the notice that on-device text was used"));
}

} // namespace
