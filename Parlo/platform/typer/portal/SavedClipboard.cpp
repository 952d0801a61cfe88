/*
 * Copies the clipboard format by format into its own object and later hands that object back.
 */
#include "SavedClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace Parlo {

SavedClipboard SavedClipboard::take() {
    SavedClipboard saved;
    const QMimeData* current = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!current || current->formats().isEmpty())
        return saved;
    saved.data_ = std::make_unique<QMimeData>();
    for (const QString& format : current->formats())
        saved.data_->setData(format, current->data(format));
    return saved;
}

void SavedClipboard::restore() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard takes ownership, so `data_` is null afterwards and a second call would clear
    // the clipboard instead.
    if (data_)
        clipboard->setMimeData(data_.release(), QClipboard::Clipboard);
    else
        clipboard->clear(QClipboard::Clipboard);
}

} // namespace Parlo
