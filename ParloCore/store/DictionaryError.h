#pragma once

#include "ParloCore/dictation/ServiceError.h"

namespace ParloCore {

// Why a term was refused. `description()` is the text shown to the user.
class DictionaryError : public ServiceError {
public:
    enum class Case { empty, tooLong, duplicate, controlCharacter };

    explicit DictionaryError(Case which);

    Case which() const { return case_; }
    static QString errorDescription(Case which);

    bool operator==(const DictionaryError& other) const { return case_ == other.case_; }

private:
    Case case_;
};

} // namespace ParloCore
