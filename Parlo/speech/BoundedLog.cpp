/*
 * Holds the recent output in memory and rewrites the whole file from it on each append, so a save
 * that fails is made up for by the next that succeeds.
 */
#include "BoundedLog.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace Parlo {

BoundedLog::BoundedLog(QString path, qint64 limit)
    : path_(std::move(path))
    , limit_(std::max<qint64>(2, limit)) {}

void BoundedLog::append(const QByteArray& output) {
    contents_ += output;
    if (contents_.size() > limit_) {
        // With a limit of 100, 90 bytes plus 20 leave the last 50, minus the probably cut line up
        // to the first newline.
        contents_ = contents_.right(limit_ / 2);
        const auto lineStart = contents_.indexOf('\n');
        if (lineStart >= 0)
            contents_ = contents_.mid(lineStart + 1);
    }
    save();
}

QString BoundedLog::lastLine() const {
    const QList<QByteArray> lines = contents_.split('\n');
    // Output ending in a newline splits into an empty last piece, skipped here.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (!line->trimmed().isEmpty())
            return QString::fromUtf8(line->trimmed().left(300));
    return {};
}

void BoundedLog::save() const {
    if (path_.isEmpty())
        return;
    QDir().mkpath(QFileInfo(path_).path());
    // The previous file stays intact until commit replaces it.
    QSaveFile file(path_);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(contents_);
        file.commit();
    }
}

} // namespace Parlo
