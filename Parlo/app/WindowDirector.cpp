#include "WindowDirector.h"

#include "AppController.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace Parlo {

WindowDirector::WindowDirector(AppController& app, ParloCore::ModelContainer& container,
                               QObject* parent)
    : QObject(parent)
    , app_(app)
    , container_(container) {}

WindowDirector::~WindowDirector() = default;

void WindowDirector::showSetup() {
    if (!setup_) {
        setup_ = std::make_unique<QWidget>();
        setup_->setWindowTitle(QStringLiteral("Parlo"));
        auto* layout = new QVBoxLayout(setup_.get());
        layout->addWidget(new QLabel(QStringLiteral("Parlo")));
        auto* exit = new QPushButton(QStringLiteral("Exit"));
        QObject::connect(exit, &QPushButton::clicked, qApp, &QApplication::quit);
        layout->addWidget(exit);
    }
    setup_->show();
    setup_->raise();
    setup_->activateWindow();
}

} // namespace Parlo
