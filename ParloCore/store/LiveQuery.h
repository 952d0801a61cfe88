#pragma once

#include "ModelContext.h"
#include "SortDescriptor.h"

#include <QAbstractListModel>
#include <QTimer>
#include <optional>

namespace ParloCore {

// All records of one type, optionally sorted, as a list model that follows the context:
// after any insertion, change or deletion of that type it fetches again (once per turn of
// the event loop). Roles are the record's property names, plus "record" for the object.
class LiveQuery : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    template <class T>
    static std::unique_ptr<LiveQuery> of(ModelContext& context,
                                         std::optional<SortDescriptor> sort = std::nullopt) {
        return std::make_unique<LiveQuery>(context, T::recordTable(), std::move(sort));
    }

    LiveQuery(ModelContext& context, const RecordTable& table,
              std::optional<SortDescriptor> sort = std::nullopt, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(records_.size()); }
    const QList<Record*>& records() const { return records_; }
    template <class T> T* at(int row) const { return qobject_cast<T*>(records_.value(row)); }

    // Fetches now. A failed fetch keeps the rows as they were.
    void refresh();

signals:
    void countChanged();

private:
    ModelContext& context_;
    const RecordTable& table_;
    std::optional<SortDescriptor> sort_;
    QList<Record*> records_;
    QHash<int, QByteArray> roles_;
    QTimer refreshTimer_;
};

} // namespace ParloCore
