#pragma once

#include "ParloCore/dictation/DictationController.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace Parlo {

// What the capture and review views read of the dictation controller, in forms QML can use
// (enumerations as their case names, optionals as undefined), and the controller's operations
// as invokable methods. Asynchronous operations are started and left to run on their own.
// Holds no dictation logic of its own.
class CaptureViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the capture panel")
    Q_PROPERTY(QString kind READ kind NOTIFY stateChanged)
    Q_PROPERTY(QDateTime since READ since NOTIFY stateChanged)
    Q_PROPERTY(QString text READ text NOTIFY stateChanged)
    Q_PROPERTY(QList<qreal> levels READ levels NOTIFY levelsChanged)
    Q_PROPERTY(QString preset READ preset NOTIFY presetChanged)
    Q_PROPERTY(QString rewriteKind READ rewriteKind NOTIFY rewriteChanged)
    Q_PROPERTY(QString rewriteText READ rewriteText NOTIFY rewriteChanged)
    Q_PROPERTY(QVariant edited READ edited NOTIFY editedChanged)
    Q_PROPERTY(
        bool insertedAutomatically READ insertedAutomatically NOTIFY insertedAutomaticallyChanged)
    Q_PROPERTY(QVariant insertionError READ insertionError NOTIFY insertionErrorChanged)
    Q_PROPERTY(QVariant shownText READ shownText NOTIFY shownTextChanged)
    Q_PROPERTY(QVariant insertionNote READ insertionNote NOTIFY insertionNoteChanged)
    Q_PROPERTY(bool instantTextUsed READ instantTextUsed NOTIFY instantTextUsedChanged)
    Q_PROPERTY(bool rewriteAvailable READ rewriteAvailable NOTIFY servicesChanged)
    Q_PROPERTY(
        QString rewriteUnavailableReason READ rewriteUnavailableReason NOTIFY servicesChanged)
    // "" when typing is possible, else "accessibilityMissing", "secureField" or "noFocusedField".
    Q_PROPERTY(QString insertionBlock READ insertionBlock NOTIFY servicesChanged)
    // The review card's keys as the user reads them, by action ("insert": "Return", …); empty
    // when the keyboard tap cannot see them.
    Q_PROPERTY(QVariantMap reviewKeys READ reviewKeys NOTIFY reviewKeysChanged)
    // How the undo offer's insertion is undone by key; empty where its button is the way.
    Q_PROPERTY(QString undoHint READ undoHint NOTIFY undoHintChanged)

public:
    // `grantAccessibility` asks for the accessibility permission and opens its settings.
    CaptureViewModel(ParloCore::DictationController& controller,
                     std::function<void()> grantAccessibility, QObject* parent = nullptr);

    QString kind() const;
    QDateTime since() const { return controller_.state().since; }
    QString text() const { return controller_.state().text; }
    QList<qreal> levels() const;
    QString preset() const { return controller_.preset(); }
    QString rewriteKind() const;
    QString rewriteText() const { return controller_.rewrite().text; }
    QVariant edited() const { return controller_.property("edited"); }
    bool insertedAutomatically() const { return controller_.insertedAutomatically(); }
    QVariant insertionError() const { return controller_.property("insertionError"); }
    QVariant shownText() const { return controller_.property("shownText"); }
    QVariant insertionNote() const { return controller_.property("insertionNote"); }
    bool instantTextUsed() const { return controller_.instantTextUsed(); }
    bool rewriteAvailable() const { return availability_.available; }
    QString rewriteUnavailableReason() const { return availability_.reason; }
    QString insertionBlock() const;
    QVariantMap reviewKeys() const;
    void setReviewKeysAvailable(bool available);
    const QString& undoHint() const { return undoHint_; }
    void setUndoHint(const QString& hint);

    Q_INVOKABLE void press();
    Q_INVOKABLE void release();
    Q_INVOKABLE void cancelCapture();
    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void insert();
    Q_INVOKABLE void copy();
    Q_INVOKABLE void choosePreset(const QString& key);
    Q_INVOKABLE void retryRewrite();
    Q_INVOKABLE void edit(const QString& text);
    Q_INVOKABLE void undo();
    Q_INVOKABLE void grantAccessibility();
    // Re-reads the rewrite availability and the insertion block.
    Q_INVOKABLE void refreshServices();

    // The word diff from `literal` to `shown` as escaped rich text (see DiffRichText).
    Q_INVOKABLE QString diffRichText(const QString& literal, const QString& shown,
                                     const QColor& addedInk, const QColor& addedFill,
                                     const QColor& removedInk, const QColor& removedFill) const;

signals:
    void stateChanged();
    void levelsChanged();
    void presetChanged();
    void rewriteChanged();
    void editedChanged();
    void insertedAutomaticallyChanged();
    void insertionErrorChanged();
    void shownTextChanged();
    void insertionNoteChanged();
    void instantTextUsedChanged();
    void servicesChanged();
    void reviewKeysChanged();
    void undoHintChanged();

private:
    ParloCore::DictationController& controller_;
    std::function<void()> grantAccessibility_;
    ParloCore::RewriteAvailability availability_;
    std::optional<ParloCore::InsertionBlock> block_;
    bool reviewKeysAvailable_ = true;
    QString undoHint_;
};

} // namespace Parlo
