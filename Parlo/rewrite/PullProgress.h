#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace Parlo {

// Reads the runtime's streamed pull answer line by line and sums the progress of every layer
// seen so far into one fraction from 0 to 1 that never goes back.
class PullProgress {
public:
    // Throws ServiceError when the line is the runtime's error.
    void read(const QByteArray& line);

    double fraction() const { return fraction_; }
    bool succeeded() const { return succeeded_; }

private:
    struct Layer {
        qint64 completed = 0;
        qint64 total = 0;
    };

    QHash<QString, Layer> layers_;
    double fraction_ = 0.0;
    bool succeeded_ = false;
};

} // namespace Parlo
