#pragma once

#include <QString>
#include <optional>

namespace Parlo {

// One recognition language on disk: a folder holding a manifest (`parlo-speech.json`) that names
// the acoustic model folder, the language model and the pronunciation dictionary, all inside the
// folder. Nothing in a pack is ever executed.
struct LanguagePack {
    static constexpr auto manifestName = "parlo-speech.json";

    QString language; // BCP 47, e.g. "en-US"
    QString directory;
    int sampleRate = 16000;
    QString acousticModel; // absolute paths, resolved against `directory`
    QString languageModel;
    QString dictionary;

    // The pack in `directory` when its manifest is valid and every file it names is there.
    static std::optional<LanguagePack> read(const QString& directory);
    // The English model of the system's pocketsphinx-en-us package, when installed.
    static std::optional<LanguagePack> systemEnglish();

    bool isComplete() const;
};

} // namespace Parlo
