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
    // From now on writes the area's text to `textPath` after every change, and "<has the focus:
    // 0 or 1> <times it lost it>" to `focusPath` whenever the window's focus changes (each file
    // replaced whole), for benches that read files rather than ask over the socket.
    void mirrorArea(const QString& textPath, const QString& focusPath);

protected:
    void changeEvent(QEvent* event) override;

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
    void writeFocus();

    int clicks_ = 0;
    QString focusPath_;
    bool focused_ = false;
    int focusLosses_ = 0;
    QHash<QString, Changes> changes_;
};
