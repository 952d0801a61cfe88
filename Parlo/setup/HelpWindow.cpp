/*
 * Shows one help view and feeds it from the permissions. Showing a topic or turning accessibility
 * on leads to a refresh, which reads both permissions again and emits the one signal that the
 * topic and both states share.
 */
#include "HelpWindow.h"

#include "Parlo/ui/QmlTypes.h"
#include "SetupPermissions.h"

#include <QQmlEngine>
#include <QQuickView>
#include <QTimer>

namespace Parlo {

namespace {
// The accessibility bus answers the switch after a moment.
constexpr int busSettleMilliseconds = 300;
} // namespace

HelpWindow::HelpWindow(SetupPermissions& permissions, QObject* parent)
    : QObject(parent)
    , permissions_(permissions) {}

// Defined here, where QQuickView is a complete type, as the unique_ptr needs to delete it.
HelpWindow::~HelpWindow() = default;

QString HelpWindow::topic() const {
    return topic_ == Permission::microphone ? QStringLiteral("microphone")
                                            : QStringLiteral("accessibility");
}

QString HelpWindow::desktopName() {
    // XDG_CURRENT_DESKTOP is a colon-separated list, most specific first.
    const QString first = qEnvironmentVariable("XDG_CURRENT_DESKTOP").section(u':', 0, 0);
    // "ubuntu:GNOME" gives "ubuntu"; an unset variable or a name over 40 characters gives the
    // general wording.
    if (first.isEmpty() || first.size() > 40)
        return tr("your desktop");
    return first;
}

void HelpWindow::show(Permission topic) {
    topic_ = topic;
    // Comes after the topic is set, because its signal also announces the new topic, and before
    // the view loads, so that its first bindings read current states.
    refresh();
    if (!view_) {
        view_ = std::make_unique<QQuickView>();
        view_->setTitle(tr("Parlo Help"));
        view_->setResizeMode(QQuickView::SizeViewToRootObject);
        QmlTypes::prepare(*view_->engine());
        // Must precede setSource, which creates the root object with these properties.
        view_->setInitialProperties({{QStringLiteral("help"), QVariant::fromValue(this)}});
        view_->setSource(QUrl(QStringLiteral("qrc:/Parlo/Setup/HelpView.qml")));
    }
    view_->show();
    view_->raise();
    view_->requestActivate();
}

void HelpWindow::turnOnAccessibility() {
    permissions_.requestAccessibility();
    QTimer::singleShot(busSettleMilliseconds, this, &HelpWindow::refresh);
}

void HelpWindow::refresh() {
    const bool microphone = permissions_.microphoneStatus() == MicrophoneStatus::authorized;
    const bool accessibility = permissions_.isAccessibilityTrusted();
    microphoneReady_ = microphone;
    accessibilityOn_ = accessibility;
    emit changed();
}

} // namespace Parlo
