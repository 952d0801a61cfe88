#pragma once

#include <QObject>

namespace ParloCore {
class ModelContext;
}

namespace Parlo {

class TrayIcon;

// Tells the user when the store cannot save (a full disk, a file gone read-only): once per run
// of failed saves, on standard error and as a tray message. The changes stay pending and the
// store keeps trying; the next successful save ends the run. Main thread only; the context and
// the tray icon must outlive it.
class SaveFailureNotice : public QObject {
    Q_OBJECT

public:
    SaveFailureNotice(ParloCore::ModelContext& context, TrayIcon& tray, QObject* parent = nullptr);

private:
    void failed(const QString& description);

    TrayIcon& tray_;
    bool told_ = false;
};

} // namespace Parlo
