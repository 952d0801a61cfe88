#include "Parlo/setup/HelpWindow.h"
#include "Parlo/setup/SetupWindow.h"
#include "Parlo/ui/Palette.h"
#include "ParloCore/store/Settings.h"
#include "ParloCore/store/SettingsOperations.h"
#include "ParloCore/store/Store.h"
#include "fakes/app/FakeLanguageInventory.h"
#include "fakes/app/FakeLanguageModelStatus.h"
#include "fakes/app/FakeSetupPermissions.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQuickView>
#include <QTimer>

// parlo-setup-demo: the real Setup window over fake permissions, languages and model, with an
// in-memory store; for trying the window and for screenshots.
int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("parlo-setup-demo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Parlo's Setup window over fake services."));
    parser.addHelpOption();
    const QCommandLineOption appearance(QStringLiteral("appearance"),
                                        QStringLiteral("light, dark or auto."),
                                        QStringLiteral("appearance"), QStringLiteral("auto"));
    const QCommandLineOption fresh(QStringLiteral("fresh"),
                                   QStringLiteral("Nothing granted, language and model missing."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Save the window to <file> and quit."),
                                        QStringLiteral("file"));
    const QCommandLineOption help(
        QStringLiteral("help-topic"),
        QStringLiteral("Show Parlo's help about <topic> (microphone or accessibility) instead."),
        QStringLiteral("topic"));
    const QCommandLineOption typesWithout(
        QStringLiteral("types-without-accessibility"),
        QStringLiteral("Typing needs no accessibility here, as on sway."));
    parser.addOptions({appearance, fresh, screenshot, help, typesWithout});
    parser.process(app);

    Parlo::Palette palette;
    palette.setAppearance(parser.value(appearance));
    Parlo::Palette::share(&palette);

    std::unique_ptr<ParloCore::Store> store = ParloCore::Store::openInMemory();
    ParloTesting::FakeSetupPermissions permissions;
    ParloTesting::FakeLanguageInventory languages;
    ParloTesting::FakeLanguageModelStatus languageModel;
    languages.supported = {QStringLiteral("en-US"), QStringLiteral("en-GB"),
                           QStringLiteral("de-DE"), QStringLiteral("fr-FR")};
    permissions.accessibilityNeededToType = !parser.isSet(typesWithout);
    ParloCore::Settings* settings = ParloCore::fetchOrCreateSettings(store->mainContext());
    settings->setShortcutKeyCombo(QStringLiteral("⌃ ⌥ Space"));
    if (parser.isSet(fresh)) {
        settings->setLanguage(QStringLiteral("de-DE"));
        languageModel.setAvailability(Parlo::ModelAvailability::Kind::modelNotReady);
    } else {
        permissions.microphone = Parlo::MicrophoneStatus::authorized;
        permissions.accessibility = true;
        settings->setPreferredRewritePresetKey(QStringLiteral("polished"));
        settings->setReviewBeforeInserting(true);
    }

    Parlo::SetupWindow window(store->mainContext(), {permissions, languages, languageModel});
    Parlo::HelpWindow helpWindow(permissions);
    QQuickView* shown = nullptr;
    if (parser.isSet(help)) {
        helpWindow.show(parser.value(help) == QLatin1String("microphone")
                            ? Parlo::Permission::microphone
                            : Parlo::Permission::accessibility);
        shown = helpWindow.window();
    } else {
        window.show();
        shown = window.window();
    }

    if (parser.isSet(screenshot)) {
        const QString file = parser.value(screenshot);
        QTimer::singleShot(1500, &app, [shown, file] {
            const QImage image = shown->grabWindow();
            QGuiApplication::exit(image.save(file) ? 0 : 1);
        });
    }
    return QGuiApplication::exec();
}
