#pragma once

#include <QAccessibleActionInterface>
#include <QAccessibleObject>

class QQuickItem;

namespace Parlo {

// What assistive technologies read of a Qt Quick Controls button (any AbstractButton): its role,
// name, description and states, and its press action. Qt Quick of Qt 6.4 leaves out the disabled
// state of its items, so a dimmed button reads as one that can be pressed; this interface reports
// it, and announces changes of it. The role is the item's `accessibleRole` property when it
// declares one (Qt Quick Controls replace an `Accessible.role` set in QML by their own when
// accessibility starts), else its `Accessible.role`. Lives on the main thread; Qt's
// accessibility cache owns it and drops it with its item.
class ButtonAccessible : public QAccessibleObject, public QAccessibleActionInterface {
public:
    explicit ButtonAccessible(QQuickItem* item);

    // Makes every AbstractButton of every QML engine use this interface; idempotent.
    static void install();

    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text type) const override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    QQuickItem* item() const;
    QList<QQuickItem*> contentItems() const;
    QObject* attached() const;
};

} // namespace Parlo
