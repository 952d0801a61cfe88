/*
 * Remembers the greeting by the mere existence of a marker file, which is created empty.
 */
#include "FirstStart.h"

#include <QDir>
#include <QFile>

namespace Parlo {

FirstStart::FirstStart(QString folder)
    : folder_(std::move(folder)) {}

QString FirstStart::markerPath() const {
    return QDir(folder_).filePath(QStringLiteral("greeted"));
}

bool FirstStart::isFirst() const {
    return !QFile::exists(markerPath());
}

void FirstStart::markGreeted() const {
    // The folder may not exist yet, and open() would not create it.
    if (!QDir().mkpath(folder_))
        return;
    QFile marker(markerPath());
    if (marker.open(QIODevice::WriteOnly))
        marker.close();
}

} // namespace Parlo
