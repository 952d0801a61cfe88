/*
 * Answers accessibility queries about Qt Quick buttons by reading the live item on each call, so
 * no button state is stored here. The factory registered by install creates a ButtonAccessible
 * when Qt asks about the class name QQuickAbstractButton. The role shapes the tree: contentItems
 * is empty for roles that count as one element, and child, childCount, indexOfChild and childAt
 * all work from that list, so their answers agree. Changes of the enabled state are pushed to
 * assistive technologies through a connection made in the constructor.
 */
#include "ButtonAccessible.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace Parlo {

namespace {

// The item's `Accessible` attached object, or null before QML made one.
QObject* accessibleAttachedOf(const QQuickItem* item) {
    // The attached type is private to Qt Quick, so it is recognised by class name among the item's
    // direct children. Searching this way also avoids creating an attached object as a side
    // effect.
    for (QObject* child : item->children())
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child;
    return nullptr;
}

QAccessible::Role buttonRoleOf(const QQuickItem* item) {
    // An undeclared property reads as an invalid QVariant, which is how a missing role is told
    // from a role whose number is 0.
    const QVariant declared = item->property("accessibleRole");
    if (declared.isValid())
        return static_cast<QAccessible::Role>(declared.toInt());
    const QObject* accessible = accessibleAttachedOf(item);
    const QVariant role = accessible ? accessible->property("role") : QVariant();
    return role.isValid() ? static_cast<QAccessible::Role>(role.toInt()) : QAccessible::Button;
}

QAccessibleInterface* buttonAccessibleFor(const QString& className, QObject* object) {
    // Qt tries the object's own class name first and then those of its base classes, so subclasses
    // of the button reach this test under the base name. Returning null lets Qt carry on with
    // other names and factories.
    if (className != QLatin1String("QQuickAbstractButton"))
        return nullptr;
    auto* item = qobject_cast<QQuickItem*>(object);
    return item ? new ButtonAccessible(item) : nullptr;
}

// The accessible items inside `parent`, looking through those that are not.
void collectAccessibleItems(QQuickItem* parent, QList<QQuickItem*>& items) {
    for (QQuickItem* child : parent->childItems()) {
        // An accessible item is added without looking inside it, because its own interface answers
        // for its content. An accessible label inside a plain Row is therefore found through the
        // Row, while items inside that label are not listed.
        if (QAccessible::queryAccessibleInterface(child))
            items.append(child);
        else
            collectAccessibleItems(child, items);
    }
}

void announceEnabledChange(QQuickItem* item) {
    QAccessible::State changed;
    // In a change event the flags say which states changed, not their new values. The flag is
    // therefore true for enabling as well as disabling, and listeners read the current value from
    // state().
    changed.disabled = true;
    QAccessibleStateChangeEvent event(item, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace

ButtonAccessible::ButtonAccessible(QQuickItem* item)
    : QAccessibleObject(item) {
    // The lambda captures the item rather than this interface, and the item is also the
    // connection's context. The connection thus lasts as long as the item and does not depend on
    // the interface still existing.
    QObject::connect(item, &QQuickItem::enabledChanged, item, [item] {
        if (QAccessible::isActive())
            announceEnabledChange(item);
    });
}

void ButtonAccessible::install() {
    QAccessible::installFactory(&buttonAccessibleFor);
}

QQuickItem* ButtonAccessible::item() const {
    return static_cast<QQuickItem*>(object());
}

QObject* ButtonAccessible::attached() const {
    return accessibleAttachedOf(item());
}

QWindow* ButtonAccessible::window() const {
    return item()->window();
}

// The nearest ancestor that assistive technologies see, or the window for a top-level item.
QAccessibleInterface* ButtonAccessible::parent() const {
    QQuickWindow* window = item()->window();
    for (QQuickItem* ancestor = item()->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
        // The content item is the root of the window's item tree, so reaching it means no
        // accessible ancestor lies between. It has to be tested before the query below, or an
        // interface of the content item itself could be returned in place of the window's.
        if (window && ancestor == window->contentItem())
            return QAccessible::queryAccessibleInterface(window);
        if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(ancestor))
            return accessible;
    }
    return nullptr;
}

// A button, check box, radio button, combo box or menu item is one element: its label and
// background are not read on their own. Other AbstractButtons (list delegates) show their
// content, as Qt Quick does.
QList<QQuickItem*> ButtonAccessible::contentItems() const {
    switch (role()) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::MenuItem:
        return {};
    default:
        break;
    }
    // Collected afresh on each call, so an index holds only until the item tree or the role
    // changes.
    QList<QQuickItem*> items;
    collectAccessibleItems(item(), items);
    return items;
}

QAccessibleInterface* ButtonAccessible::child(int index) const {
    const QList<QQuickItem*> items = contentItems();
    return index >= 0 && index < items.size() ? QAccessible::queryAccessibleInterface(items[index])
                                              : nullptr;
}

int ButtonAccessible::childCount() const {
    return static_cast<int>(contentItems().size());
}

int ButtonAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // An interface whose object is not a QQuickItem casts to null, which the list does not
    // contain, so it gives -1 like a null argument.
    return child ? static_cast<int>(
                       contentItems().indexOf(qobject_cast<QQuickItem*>(child->object())))
                 : -1;
}

QAccessibleInterface* ButtonAccessible::childAt(int x, int y) const {
    // Coordinates are global, matching rect(). Where content overlaps, the first match in list
    // order wins.
    for (QQuickItem* content : contentItems())
        if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(content);
            accessible && accessible->rect().contains(x, y))
            return accessible;
    return nullptr;
}

QString ButtonAccessible::text(QAccessible::Text type) const {
    const QObject* accessible = attached();
    switch (type) {
    case QAccessible::Name:
        // Once an attached object exists, its name is used even if empty; the button's own text
        // stands in only when there is no attached object.
        return accessible ? accessible->property("name").toString()
                          : item()->property("text").toString();
    case QAccessible::Description:
        return accessible ? accessible->property("description").toString() : QString();
    default:
        return {};
    }
}

QRect ButtonAccessible::rect() const {
    const QQuickItem* button = item();
    if (!button->window() || !button->isVisible())
        return {};
    const QPointF topLeft = button->mapToGlobal(QPointF(0, 0));
    // Rounds outwards to whole pixels so that the edges stay covered: x 10.4 with width 20.2 spans
    // 10.4 to 30.6 and becomes x 10, width 21.
    return QRectF(topLeft, QSizeF(button->width(), button->height())).toAlignedRect();
}

QAccessible::Role ButtonAccessible::role() const {
    return buttonRoleOf(item());
}

QAccessible::State ButtonAccessible::state() const {
    const QQuickItem* button = item();
    QAccessible::State state;
    const QQuickWindow* window = button->window();
    state.invisible =
        !window || !window->isVisible() || !button->isVisible() || qFuzzyIsNull(button->opacity());
    state.disabled = !button->isEnabled();
    state.focusable = button->activeFocusOnTab() && button->isEnabled();
    state.focused = button->hasActiveFocus();
    // Read by name because the control's C++ class is private. A property the item lacks converts
    // to false.
    state.pressed = button->property("down").toBool();
    const QObject* accessible = attached();
    state.checked = button->property("checked").toBool() ||
                    (accessible && accessible->property("checked").toBool());
    // Being checked implies being checkable, so an item that reports only `checked` is never
    // presented as checked but not checkable.
    state.checkable = state.checked || button->property("checkable").toBool() ||
                      (accessible && accessible->property("checkable").toBool());
    state.hasPopup = role() == QAccessible::ComboBox;
    return state;
}

void* ButtonAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast to the action base must happen before the pointer becomes void*. With two base
    // classes their addresses differ, and the caller converts the void* straight back to the
    // action interface.
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return QAccessibleObject::interface_cast(type);
}

QStringList ButtonAccessible::actionNames() const {
    QStringList names;
    // A disabled button offers no actions at all, since `focusable` also requires it to be
    // enabled.
    if (item()->isEnabled())
        names.append(pressAction());
    if (state().focusable)
        names.append(setFocusAction());
    return names;
}

void ButtonAccessible::doAction(const QString& actionName) {
    QQuickItem* button = item();
    // Checked again here because the button may have been disabled after the caller read the
    // action names.
    if (!button->isEnabled())
        return;
    if (actionName == pressAction() || actionName == toggleAction())
        QMetaObject::invokeMethod(button, "click");
    else if (actionName == setFocusAction())
        button->forceActiveFocus(Qt::OtherFocusReason);
}

QStringList ButtonAccessible::keyBindingsForAction(const QString&) const {
    return {};
}

} // namespace Parlo
