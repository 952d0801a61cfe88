#pragma once

#include <QMimeData>

namespace Parlo {

// Text put on the clipboard for one paste. It notes when it is first asked which formats it
// has: under XWayland the compositor asks that as soon as it notices the new clipboard, and
// offers the text to Wayland applications only once it has the answer, so a paste before then
// pastes what the clipboard held before. It counts how often its text was read: once the
// pasting application has read it, the clipboard may change again. It carries the hint that
// clipboard managers honour to keep it out of their history (`x-kde-passwordManagerHint`:
// `secret`, read by Klipper, CopyQ and others), since a dictation is not the user's copy.
// The clipboard owns it; main thread only.
class ClipboardOffer final : public QMimeData {
    Q_OBJECT

public:
    static constexpr auto managerHintFormat = "x-kde-passwordManagerHint";
    static constexpr auto managerHint = "secret";

    explicit ClipboardOffer(const QString& text);

    bool asked() const { return asked_; }
    int textReads() const { return textReads_; }
    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString& format, QMetaType type) const override;

private:
    mutable bool asked_ = false;
    mutable int textReads_ = 0;
};

} // namespace Parlo
