#include "SavedClipboard.h"

#include "ForeignClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace Parlo {

QCoro::Task<std::optional<SavedClipboard>> SavedClipboard::take(ParloCore::Clock& clock) {
    // Without X the clipboard lives in this process (Qt's own, as in the offscreen platform).
    // Under X it is read over X even when Parlo holds it: whether Qt still holds it is known for
    // sure only to the server, and Qt reads another owner's clipboard blocking.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        const QMimeData* current = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        if (!current || current->formats().isEmpty())
            co_return SavedClipboard();
        co_return copyOwn(*current);
    }
    const ForeignClipboard::Contents contents =
        co_await ForeignClipboard::read(clock, timeLimit, byteLimit);
    if (contents.empty)
        co_return SavedClipboard();
    if (!contents.read || contents.formats.empty())
        co_return std::nullopt;
    SavedClipboard saved;
    saved.data_ = std::make_unique<QMimeData>();
    for (const auto& [format, bytes] : contents.formats)
        saved.data_->setData(format, bytes);
    co_return saved;
}

std::optional<SavedClipboard> SavedClipboard::copyOwn(const QMimeData& current) {
    SavedClipboard saved;
    saved.data_ = std::make_unique<QMimeData>();
    qint64 used = 0;
    for (const QString& format : current.formats()) {
        const QByteArray bytes = current.data(format);
        if (used + bytes.size() > byteLimit)
            continue;
        used += bytes.size();
        saved.data_->setData(format, bytes);
    }
    if (saved.data_->formats().isEmpty())
        return std::nullopt;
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

QStringList SavedClipboard::formats() const {
    return data_ ? data_->formats() : QStringList();
}

} // namespace Parlo
