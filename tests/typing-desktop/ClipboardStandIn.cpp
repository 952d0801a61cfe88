// A program that holds or reads the X clipboard the way other programs do, for the portal
// typer's desktop scenarios:
//   own FORMATS BYTES DELAY_MS  holds "stand-in text" as text/plain and FORMATS more formats
//                               (application/x-stand-in-N) of BYTES bytes each, and answers
//                               every request only after DELAY_MS
//   take TEXT                   copies TEXT as soon as another program takes the clipboard
//   read AFTER_MS               prints the clipboard's text AFTER_MS from now and ends
// It prints "ready" once it holds or watches the clipboard.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>
#include <QTimer>
#include <cstdio>

namespace {

class SlowData final : public QMimeData {
public:
    SlowData(int formats, qsizetype bytes, int delayMs)
        : delayMs_(delayMs) {
        setText(QStringLiteral("stand-in text"));
        for (int i = 0; i < formats; ++i)
            setData(QStringLiteral("application/x-stand-in-%1").arg(i), QByteArray(bytes, 'x'));
    }

protected:
    QVariant retrieveData(const QString& format, QMetaType type) const override {
        QThread::msleep(delayMs_);
        return QMimeData::retrieveData(format, type);
    }

private:
    int delayMs_;
};

void ready() {
    std::puts("ready");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString mode = arguments.value(0);
    if (mode == QLatin1String("own") && arguments.size() == 4) {
        clipboard->setMimeData(
            new SlowData(arguments[1].toInt(), arguments[2].toLongLong(), arguments[3].toInt()));
        ready();
        return app.exec();
    }
    if (mode == QLatin1String("take") && arguments.size() == 2) {
        const QString text = arguments[1];
        QObject::connect(clipboard, &QClipboard::dataChanged, &app, [clipboard, text] {
            if (!clipboard->ownsClipboard())
                clipboard->setText(text);
        });
        ready();
        return app.exec();
    }
    if (mode == QLatin1String("read") && arguments.size() == 2) {
        QTimer::singleShot(arguments[1].toInt(), &app, [clipboard] {
            std::puts(clipboard->text().toUtf8().constData());
            QCoreApplication::quit();
        });
        return app.exec();
    }
    std::fputs("usage: own FORMATS BYTES DELAY_MS | take TEXT | read AFTER_MS\n", stderr);
    return 2;
}
