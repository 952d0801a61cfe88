/*
 * Each line of the answer ends in one of three ways: an error is thrown, success sets the fraction
 * to 1, or a layer's byte counts update the sum.
 */
#include "PullProgress.h"

#include "LocalModelFailures.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace Parlo {

void PullProgress::read(const QByteArray& line) {
    // A line that is not a JSON object reads as an empty one and changes nothing.
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    const QString error = object.value(QStringLiteral("error")).toString();
    if (!error.isEmpty())
        throw LocalModelFailures::runtimeError(error);
    if (object.value(QStringLiteral("status")).toString() == QStringLiteral("success")) {
        succeeded_ = true;
        fraction_ = 1.0;
        return;
    }
    const QString digest = object.value(QStringLiteral("digest")).toString();
    const qint64 total = object.value(QStringLiteral("total")).toInteger();
    if (digest.isEmpty() || total <= 0)
        return;
    layers_[digest] = {
        std::clamp<qint64>(object.value(QStringLiteral("completed")).toInteger(), 0, total), total};
    qint64 completed = 0;
    qint64 sum = 0;
    for (const Layer& layer : std::as_const(layers_)) {
        completed += layer.completed;
        sum += layer.total;
    }
    // With 50 of 100 bytes done, a new layer of 300 would give 50/400, so the fraction stays at
    // 0.5.
    fraction_ = std::max(fraction_, double(completed) / double(sum));
}

} // namespace Parlo
