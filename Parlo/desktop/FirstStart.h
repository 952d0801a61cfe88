#pragma once

#include <QString>

namespace Parlo {

// Whether Parlo has greeted the user before: a marker file `greeted` in the store's folder,
// so that a fresh store means a fresh start.
class FirstStart {
public:
    // `folder` holds the marker (the store's folder).
    explicit FirstStart(QString folder);

    bool isFirst() const;
    // Writes the marker; a failure only means the greeting comes again next time.
    void markGreeted() const;

private:
    QString markerPath() const;

    QString folder_;
};

} // namespace Parlo
