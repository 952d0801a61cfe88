#include "DocumentsFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Parlo {

QUrl DocumentsFolder::url() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const bool exists = !documents.isEmpty() && QFileInfo(documents).isDir();
    return QUrl::fromLocalFile(exists ? documents : QDir::homePath());
}

} // namespace Parlo
