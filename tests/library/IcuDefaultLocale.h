#pragma once

#include <unicode/locid.h>

// Sets ICU's default locale for the life of the object, then restores the previous one.
class IcuDefaultLocale {
public:
    explicit IcuDefaultLocale(const char* name)
        : previous_(icu::Locale::getDefault()) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(name), status);
    }
    ~IcuDefaultLocale() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(previous_, status);
    }
    IcuDefaultLocale(const IcuDefaultLocale&) = delete;
    IcuDefaultLocale& operator=(const IcuDefaultLocale&) = delete;

private:
    icu::Locale previous_;
};
