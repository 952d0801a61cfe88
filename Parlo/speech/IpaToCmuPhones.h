#pragma once

#include <QString>

namespace Parlo {

// Maps espeak-ng's IPA transcription of a word to the recogniser's 39-phone CMU set, as a
// space-separated phone string ("ɡɹæfˈɑːnə" → "G R AE F AA N AH"). Stress and length marks are
// dropped, unknown symbols skipped. Empty when nothing maps.
class IpaToCmuPhones {
public:
    static QString map(const QString& ipa);
};

} // namespace Parlo
