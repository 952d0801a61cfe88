#pragma once

#include <QString>

namespace Parlo {

// Turns an ARPA language model into sphinxbase's binary form, which pocketsphinx loads many
// times faster (the recogniser reloads the model whenever the dictionary terms change). Usable
// on any one thread; a large model takes seconds and memory of a few times its size.
class LanguageModelConverter {
public:
    // Reads `arpa` and writes `binary`. Throws ServiceError when the model can't be read (a
    // damaged pack) or written (a full disk is told as such).
    static void toBinary(const QString& arpa, const QString& binary);
};

} // namespace Parlo
