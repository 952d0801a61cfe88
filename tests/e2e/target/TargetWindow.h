#pragma once

#include <QJsonObject>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The window scenarios type into: a single-line field, a multi-line area, a password field and
// a button, each with an accessible name so AT-SPI clients can tell them apart.
class TargetWindow : public QWidget {
    Q_OBJECT
public:
    TargetWindow();

    // {"line":{"text":…,"caret":…},"area":…,"password":…,"focus":"line"|…|"","active":bool,
    //  "clicks":n}; carets are UTF-16 offsets.
    QJsonObject report() const;
    // The field called `name` ("line", "area", "password", "button"), or nullptr.
    QWidget* field(const QString& name) const;
    bool hasFocusOn(const QString& name) const;
    bool setText(const QString& name, const QString& text);
    bool setCaret(const QString& name, int position);

private:
    QLineEdit* line_;
    QPlainTextEdit* area_;
    QLineEdit* password_;
    QPushButton* button_;
    int clicks_ = 0;
};
