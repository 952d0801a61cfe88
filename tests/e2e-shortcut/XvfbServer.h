#pragma once

#include <QByteArray>
#include <QProcess>

namespace ParloTesting {

// A private X server on a free display number, stopped (by its process id) when destroyed.
class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();

    bool running() const { return running_; }
    // ":N"
    const QByteArray& displayName() const { return displayName_; }

private:
    QProcess process_;
    QByteArray displayName_;
    bool running_ = false;
};

} // namespace ParloTesting
