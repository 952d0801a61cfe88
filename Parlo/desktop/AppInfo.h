#pragma once

#include <QString>

namespace Parlo {

// The names the desktop knows Parlo by.
struct AppInfo {
    static QString name() { return QStringLiteral("Parlo"); }
    static QString desktopFileName() { return QStringLiteral("parlo"); }
};

} // namespace Parlo
