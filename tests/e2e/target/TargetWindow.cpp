/*
 * Shows a small form and lets its state be read back, either as one JSON report or through two
 * mirrored files. Text-change signals feed a count and two times per field name into a shared
 * table, which the report joins with what the widgets hold at that moment. Setting a text from
 * code wipes that field's entry. File output stays off until mirroring is asked for.
 */
#include "TargetWindow.h"

#include <QApplication>
#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <time.h>

namespace {

// Seconds and nanoseconds join into fractional milliseconds: 12 s and 345678900 ns give
// 12345.6789. Changes to the wall clock do not affect this clock, and processes on the same
// machine share it, so times taken by another program can be compared.
double monotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// QSaveFile collects the content in a temporary file and renames it on commit, so a reader meets
// the old content or the new, not half of it. A failed open or a short write skips the commit and
// leaves the old file in place without telling the caller.
void replaceFile(const QString& path, const QByteArray& content) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size())
        file.commit();
}

QJsonValue optionalTime(const std::optional<double>& milliseconds) {
    return milliseconds ? QJsonValue(*milliseconds) : QJsonValue(QJsonValue::Null);
}

} // namespace

TargetWindow::TargetWindow()
    : line_(new QLineEdit)
    , area_(new QPlainTextEdit)
    , password_(new QLineEdit)
    , button_(new QPushButton(QStringLiteral("Button"))) {
    setWindowTitle(QStringLiteral("Parlo Bench Target"));
    line_->setAccessibleName(QStringLiteral("Line"));
    area_->setAccessibleName(QStringLiteral("Area"));
    password_->setAccessibleName(QStringLiteral("Password"));
    password_->setEchoMode(QLineEdit::Password);
    button_->setAccessibleName(QStringLiteral("Button"));
    connect(button_, &QPushButton::clicked, this, [this] { ++clicks_; });
    connect(line_, &QLineEdit::textChanged, this, [this] { noteChange(QStringLiteral("line")); });
    connect(area_, &QPlainTextEdit::textChanged, this,
            [this] { noteChange(QStringLiteral("area")); });
    connect(password_, &QLineEdit::textChanged, this,
            [this] { noteChange(QStringLiteral("password")); });
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Line"), line_);
    layout->addRow(QStringLiteral("Area"), area_);
    layout->addRow(QStringLiteral("Password"), password_);
    layout->addRow(button_);
    resize(480, 320);
}

void TargetWindow::mirrorArea(const QString& textPath, const QString& focusPath) {
    connect(area_, &QPlainTextEdit::textChanged, this,
            [this, textPath] { replaceFile(textPath, area_->toPlainText().toUtf8()); });
    replaceFile(textPath, area_->toPlainText().toUtf8());
    // A non-empty path is what lets changeEvent write, so it is stored before the calls that
    // depend on it.
    focusPath_ = focusPath;
    area_->setFocus();
    writeFocus();
}

void TargetWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !focusPath_.isEmpty())
        writeFocus();
}

void TargetWindow::writeFocus() {
    const bool now = isActiveWindow();
    // A loss is the step from active to inactive, so staying inactive adds nothing. Activating,
    // leaving and returning writes "1 0", "0 1", "1 1".
    if (focused_ && !now)
        ++focusLosses_;
    focused_ = now;
    replaceFile(focusPath_,
                QByteArray::number(int(focused_)) + ' ' + QByteArray::number(focusLosses_));
}

QWidget* TargetWindow::field(const QString& name) const {
    if (name == QLatin1String("line"))
        return line_;
    if (name == QLatin1String("area"))
        return area_;
    if (name == QLatin1String("password"))
        return password_;
    if (name == QLatin1String("button"))
        return button_;
    return nullptr;
}

bool TargetWindow::hasFocusOn(const QString& name) const {
    // Without the null check an unknown name would match while no widget has the focus, as both
    // sides would be null.
    return isActiveWindow() && field(name) != nullptr && QApplication::focusWidget() == field(name);
}

void TargetWindow::noteChange(const QString& name) {
    Changes& changes = changes_[name];
    const double now = monotonicMilliseconds();
    ++changes.count;
    if (!changes.first)
        changes.first = now;
    changes.last = now;
}

QJsonObject TargetWindow::fieldState(const QString& name, const QString& text, int caret) const {
    // A field without changes has no entry; value() then yields a default one, with count 0 and
    // two null times.
    const Changes changes = changes_.value(name);
    return {{QStringLiteral("text"), text},
            {QStringLiteral("caret"), caret},
            {QStringLiteral("changes"), changes.count},
            {QStringLiteral("firstChange"), optionalTime(changes.first)},
            {QStringLiteral("lastChange"), optionalTime(changes.last)}};
}

QJsonObject TargetWindow::report() const {
    QString focus;
    for (const QString& name : {QStringLiteral("line"), QStringLiteral("area"),
                                QStringLiteral("password"), QStringLiteral("button")})
        if (QApplication::focusWidget() == field(name))
            focus = name;
    return {{QStringLiteral("line"),
             fieldState(QStringLiteral("line"), line_->text(), line_->cursorPosition())},
            {QStringLiteral("area"), fieldState(QStringLiteral("area"), area_->toPlainText(),
                                                area_->textCursor().position())},
            {QStringLiteral("password"), fieldState(QStringLiteral("password"), password_->text(),
                                                    password_->cursorPosition())},
            {QStringLiteral("focus"), focus},
            {QStringLiteral("active"), isActiveWindow()},
            {QStringLiteral("clicks"), clicks_}};
}

bool TargetWindow::setText(const QString& name, const QString& text) {
    if (name == QLatin1String("area"))
        area_->setPlainText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(field(name)))
        edit->setText(text);
    else
        return false;
    // The setters above have already run noteChange through textChanged, so the entry is removed
    // after them; removing it earlier would leave the program's own edit counted.
    changes_.remove(name);
    return true;
}

bool TargetWindow::setCaret(const QString& name, int position) {
    if (name == QLatin1String("area")) {
        QTextCursor cursor = area_->textCursor();
        // A QTextCursor refuses positions outside the document, so they are pulled to the nearest
        // end: in a text of length 5, 99 becomes 5 and -3 becomes 0.
        cursor.setPosition(std::clamp(position, 0, static_cast<int>(area_->toPlainText().size())));
        area_->setTextCursor(cursor);
    } else if (auto* edit = qobject_cast<QLineEdit*>(field(name))) {
        edit->setCursorPosition(position);
    } else {
        return false;
    }
    return true;
}
