#pragma once

#include <QByteArray>
#include <QString>

namespace Parlo {

// The output of a child program, kept in a file that never grows past `limit` bytes: when it
// would, only the newer half is kept. Also readable in memory. Main thread only.
class BoundedLog {
public:
    BoundedLog(QString path, qint64 limit);

    void append(const QByteArray& output);
    QByteArray contents() const { return contents_; }
    // The last line with any text, without its line feed.
    QString lastLine() const;

private:
    void save() const;

    QString path_;
    qint64 limit_;
    QByteArray contents_;
};

} // namespace Parlo
