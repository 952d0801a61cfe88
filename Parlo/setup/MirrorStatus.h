#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Parlo {

// What Setup shows of the database mirror: whether the user defined one, whether it is
// connected, how the connection is protected and how many local changes the server refused.
// Whoever runs the mirror publishes into it; the view only reads. Main thread only.
class MirrorStatus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the Setup window")
    Q_PROPERTY(bool configured READ configured NOTIFY changed)
    // "connecting", "connected" or "waitingToRetry"; empty while not configured.
    Q_PROPERTY(QString state READ state NOTIFY changed)
    // The libpq sslmode of the connection; empty before the first attempt.
    Q_PROPERTY(QString sslMode READ sslMode NOTIFY changed)
    Q_PROPERTY(int setAsideCount READ setAsideCount NOTIFY changed)
    // The file the connection needs to verify the server and cannot find; empty when none.
    Q_PROPERTY(QString missingRootCertificate READ missingRootCertificate NOTIFY changed)

public:
    struct Snapshot {
        bool configured = false;
        QString state;
        QString sslMode;
        qint64 setAsideCount = 0;
        QString missingRootCertificate;

        bool operator==(const Snapshot&) const = default;
    };

    using QObject::QObject;

    bool configured() const { return snapshot_.configured; }
    QString state() const { return snapshot_.state; }
    QString sslMode() const { return snapshot_.sslMode; }
    int setAsideCount() const { return int(snapshot_.setAsideCount); }
    QString missingRootCertificate() const { return snapshot_.missingRootCertificate; }

    void publish(const Snapshot& snapshot);

signals:
    void changed();

private:
    Snapshot snapshot_;
};

} // namespace Parlo
