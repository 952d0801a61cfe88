#pragma once

#include "ParloCore/store/LiveQuery.h"

#include <QIdentityProxyModel>
#include <functional>
#include <vector>

namespace Parlo {

// The rows of a live query with extra roles computed from each row's record: the texts a
// table shows (a formatted date, a label), so that views only place them. Every row has the
// role `key`: its record's id in the 36-character text form.
class DerivedRolesModel : public QIdentityProxyModel {
    Q_OBJECT

public:
    using Derive = std::function<QVariant(const ParloCore::Record&)>;

    explicit DerivedRolesModel(ParloCore::LiveQuery& source, QObject* parent = nullptr);

    static QString keyOf(const ParloCore::Record& record);
    // The first record whose key is `key`, or null.
    ParloCore::Record* recordWithKey(const QString& key) const;

    // Adds the role `name`; call before the model is shown.
    void addRole(const QByteArray& name, Derive derive);
    // The role number of `name`, or -1.
    int role(const QByteArray& name) const;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    ParloCore::LiveQuery& source_;
    int firstRole_ = 0;
    std::vector<std::pair<QByteArray, Derive>> derived_;
};

} // namespace Parlo
