#pragma once

#include <QHash>
#include <QJsonObject>
#include <QWidget>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The window scenarios type into: a single-line field, a multi-line area, a password field and
// a button, each with an accessible name so AT-SPI clients can tell them apart.
class TargetWindow : public QWidget {
    Q_OBJECT
public:
    TargetWindow();

    // {"line":{"text":…,"caret":…,"changes":n,"firstChange":ms,"lastChange":ms},"area":…,
    //  "password":…,"focus":"line"|…|"","active":bool,"clicks":n}; carets are UTF-16 offsets.
    // The changes are counted since the field's last setText, and timed in milliseconds of
    // CLOCK_MONOTONIC (null before the first one).
    QJsonObject report() const;
    // The field called `name` ("line", "area", "password", "button"), or nullptr.
    QWidget* field(const QString& name) const;
    bool hasFocusOn(const QString& name) const;
    bool setText(const QString& name, const QString& text);
    bool setCaret(const QString& name, int position);

private:
    struct Changes {
        int count = 0;
        std::optional<double> first;
        std::optional<double> last;
    };

    void noteChange(const QString& name);
    QJsonObject fieldState(const QString& name, const QString& text, int caret) const;

    QLineEdit* line_;
    QPlainTextEdit* area_;
    QLineEdit* password_;
    QPushButton* button_;
    int clicks_ = 0;
    QHash<QString, Changes> changes_;
};
