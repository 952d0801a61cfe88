#pragma once

#include <QObject>
#include <QString>

namespace Parlo {

// What the user can rely on from the keyboard tap that watches for the shortcut, as Setup shows
// it (in plain words, the mechanism in parentheses), and what the user can do about its limits
// (lines to paste, how to get hold-to-talk); with it, how text is typed, and how the last
// insertion is undone by key where that is a binding of the user's. The tap in use keeps it
// current. Main thread only.
class KeyboardTapStatus : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QString advice READ advice NOTIFY changed)
    Q_PROPERTY(QString typing READ typing NOTIFY changed)
    Q_PROPERTY(QString undoHint READ undoHint NOTIFY changed)

public:
    explicit KeyboardTapStatus(QString label = {}, QObject* parent = nullptr);

    const QString& label() const { return label_; }
    // Empty when there is nothing to say.
    const QString& advice() const { return advice_; }
    const QString& typing() const { return typing_; }
    // Empty when undo has no key binding of its own.
    const QString& undoHint() const { return undoHint_; }

    void setLabel(const QString& label);
    void setAdvice(const QString& advice);
    void setTyping(const QString& typing);
    void setUndoHint(const QString& hint);

signals:
    void changed();

private:
    QString label_;
    QString advice_;
    QString typing_;
    QString undoHint_;
};

} // namespace Parlo
