#pragma once

#include "ParloCore/store/Store.h"

#include <QObject>
#include <memory>

class QWidget;

namespace Parlo {

class AppController;

// Opens Parlo's windows on request, each created once and raised when asked again.
class WindowDirector : public QObject {
    Q_OBJECT

public:
    WindowDirector(AppController& app, ParloCore::ModelContainer& container,
                   QObject* parent = nullptr);
    ~WindowDirector() override;

public slots:
    void showSetup();

private:
    AppController& app_;
    ParloCore::ModelContainer& container_;
    std::unique_ptr<QWidget> setup_;
};

} // namespace Parlo
