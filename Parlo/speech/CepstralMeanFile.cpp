/*
 * Stores a vector of floats as one line of text and takes it back only if it passes every check,
 * so a caller gets a whole vector or none.
 */
#include "CepstralMeanFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <cmath>

namespace Parlo {

namespace {

constexpr qint64 maximumBytes = 512;

} // namespace

std::optional<std::vector<float>> CepstralMeanFile::read(const QString& path, std::size_t count) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reading one byte past the limit tells a file of exactly 512 bytes, which is accepted, from a
    // longer one.
    const QByteArray text = file.read(maximumBytes + 1);
    if (text.size() > maximumBytes)
        return std::nullopt;
    const QList<QByteArray> fields = text.simplified().split(' ');
    if (static_cast<std::size_t>(fields.size()) != count)
        return std::nullopt;
    std::vector<float> mean;
    for (const QByteArray& field : fields) {
        bool valid = false;
        const double value = field.toDouble(&valid);
        if (!valid || !std::isfinite(value) || std::abs(value) > bound)
            return std::nullopt;
        mean.push_back(static_cast<float>(value));
    }
    return mean;
}

void CepstralMeanFile::write(const QString& path, const std::vector<float>& mean) {
    QStringList fields;
    // Three decimals are kept, so 12.34567 comes back as 12.346.
    for (const float value : mean)
        fields << QString::number(value, 'f', 3);
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // The old file stays in place until commit() succeeds.
    file.write(fields.join(u' ').toUtf8() + '\n');
    file.commit();
}

} // namespace Parlo
