#pragma once

#include <QMimeData>

namespace Parlo {

// Text put on the clipboard that notes when it is first asked which formats it has. Under
// XWayland the compositor asks that as soon as it notices the new clipboard, and offers the text
// to Wayland applications only once it has the answer: a paste before then pastes what the
// clipboard held before. The clipboard owns it; main thread only.
class ClipboardOffer final : public QMimeData {
    Q_OBJECT

public:
    explicit ClipboardOffer(const QString& text);

    bool asked() const { return asked_; }
    QStringList formats() const override;

private:
    mutable bool asked_ = false;
};

} // namespace Parlo
