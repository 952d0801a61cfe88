#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

namespace Parlo {

// A downloaded language pack archive (.tar.gz), unpacked with the system's tar. Its listing is
// checked first, so that only plain files and folders under one top folder are ever written.
class PackArchive {
public:
    explicit PackArchive(QString path);

    // Unpacks into `destination`, an existing empty folder, and returns the path of the top
    // folder. Throws ServiceError when the archive is damaged or holds anything else.
    QCoro::Task<QString> unpackInto(QString destination) const;

    // The one top folder of a listing (`names` from `tar -t`, `details` from `tar -tv`, line for
    // line), or nothing when an entry is not a plain file or folder, is absolute, has a "." or
    // ".." component, or lies outside that folder.
    static std::optional<QString> topFolder(const QStringList& names, const QStringList& details);

private:
    QString path_;
};

} // namespace Parlo
