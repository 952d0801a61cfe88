/*
 * Presents a context's records of one type as rows and keeps them current by fetching them all
 * again. A change of that type starts a zero-length timer, and its timeout compares the new result
 * with the rows held. The same list leads to `dataChanged` over all rows, a different one to a
 * model reset.
 */
#include "LiveQuery.h"

#include "ParloCore/dictation/ServiceError.h"

#include <QMetaProperty>

namespace ParloCore {

namespace {
constexpr int recordRole = Qt::UserRole;
}

LiveQuery::LiveQuery(ModelContext& context, const RecordTable& table,
                     std::optional<SortDescriptor> sort, QObject* parent)
    : QAbstractListModel(parent)
    , context_(context)
    , table_(table)
    , sort_(std::move(sort)) {
    roles_.insert(recordRole, QByteArrayLiteral("record"));
    const QMetaObject* meta = table_.metaObject;
    // Starts after QObject's own property, `objectName`. The first property of the record has
    // index 1 and so gets role 256 + 1 + 1 = 258.
    for (int index = QObject::staticMetaObject.propertyCount(); index < meta->propertyCount();
         ++index) {
        roles_.insert(recordRole + 1 + index, meta->property(index).name());
    }
    refreshTimer_.setSingleShot(true);
    refreshTimer_.setInterval(0);
    connect(&refreshTimer_, &QTimer::timeout, this, &LiveQuery::refresh);
    connect(&context_, &ModelContext::recordChanged, this, [this](RecordType type) {
        // The signal comes in the middle of the context's own work, so the fetch waits for the
        // event loop; further changes until then share it.
        if (type == table_.type && !refreshTimer_.isActive())
            refreshTimer_.start();
    });
    refresh();
}

int LiveQuery::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant LiveQuery::data(const QModelIndex& index, int role) const {
    Record* record = records_.value(index.row());
    if (!index.isValid() || !record)
        return {};
    if (role == recordRole)
        return QVariant::fromValue(static_cast<QObject*>(record));
    const QByteArray name = roles_.value(role);
    return name.isEmpty() ? QVariant() : record->property(name.constData());
}

QHash<int, QByteArray> LiveQuery::roleNames() const {
    return roles_;
}

void LiveQuery::refresh() {
    FetchDescriptor descriptor;
    if (sort_)
        descriptor.sortBy.push_back(*sort_);
    QList<Record*> fetched;
    try {
        fetched = context_.fetch(table_, descriptor);
    } catch (const ServiceError&) {
        return;
    }
    // The context keeps one object per row, so equal pointers mean the same records in the same
    // order, though their values may differ.
    if (fetched == records_) {
        if (!records_.isEmpty())
            emit dataChanged(index(0), index(int(records_.size()) - 1));
        return;
    }
    const bool countChanges = fetched.size() != records_.size();
    beginResetModel();
    records_ = std::move(fetched);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

} // namespace ParloCore
