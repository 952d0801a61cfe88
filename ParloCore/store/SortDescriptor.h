#pragma once

#include <QString>

namespace ParloCore {

// An order on one string or value field. `plain` compares code points; `localizedStandard`
// is the order of a file browser: letter case ignored, digits by numeric value, in the
// user's locale.
struct SortDescriptor {
    enum class Order { plain, localizedStandard };

    QString field;
    Order order = Order::plain;
    bool ascending = true;

    static SortDescriptor plain(const QString& field, bool ascending = true) {
        return {field, Order::plain, ascending};
    }
    static SortDescriptor localizedStandard(const QString& field, bool ascending = true) {
        return {field, Order::localizedStandard, ascending};
    }
};

} // namespace ParloCore
