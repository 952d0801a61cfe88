#pragma once

#include <QUrl>

namespace Parlo {

// Where the file dialogs start: the documents folder as the user's XDG directories name it
// (XDG_DOCUMENTS_DIR, "~/Documents" by default), or the home folder when that folder does not
// exist.
struct DocumentsFolder {
    static QUrl url();
};

} // namespace Parlo
