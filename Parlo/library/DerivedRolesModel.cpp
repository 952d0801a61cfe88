/*
 * Numbers the added roles after the source's own and computes their values from the record at the
 * same row. Source roles go through the identity proxy unchanged. Nothing is cached, so each read
 * of an added role runs its function again.
 */
#include "DerivedRolesModel.h"

#include <algorithm>

namespace Parlo {

DerivedRolesModel::DerivedRolesModel(ParloCore::LiveQuery& source, QObject* parent)
    : QIdentityProxyModel(parent)
    , source_(source) {
    const QList<int> sourceRoles = source_.roleNames().keys();
    // Starting one past the highest source role keeps the numbers apart: if that is 260, `key`
    // gets 261 and the next added role 262.
    firstRole_ = *std::max_element(sourceRoles.begin(), sourceRoles.end()) + 1;
    setSourceModel(&source_);
    addRole("key", [](const ParloCore::Record& record) { return keyOf(record); });
}

QString DerivedRolesModel::keyOf(const ParloCore::Record& record) {
    return record.id().toString(QUuid::WithoutBraces);
}

ParloCore::Record* DerivedRolesModel::recordWithKey(const QString& key) const {
    if (key.isEmpty())
        return nullptr;
    for (ParloCore::Record* record : source_.records()) {
        if (!record->isDeleted() && keyOf(*record) == key)
            return record;
    }
    return nullptr;
}

void DerivedRolesModel::addRole(const QByteArray& name, Derive derive) {
    derived_.emplace_back(name, std::move(derive));
}

int DerivedRolesModel::role(const QByteArray& name) const {
    return roleNames().key(name, -1);
}

QVariant DerivedRolesModel::data(const QModelIndex& index, int role) const {
    const auto derivedIndex = std::size_t(role - firstRole_);
    if (role < firstRole_ || derivedIndex >= derived_.size())
        return QIdentityProxyModel::data(index, role);
    // A row outside the list, such as the -1 of an invalid index, gives null here and then an
    // invalid QVariant.
    const ParloCore::Record* record = source_.records().value(index.row());
    return record ? derived_[derivedIndex].second(*record) : QVariant();
}

QHash<int, QByteArray> DerivedRolesModel::roleNames() const {
    QHash<int, QByteArray> names = source_.roleNames();
    for (std::size_t index = 0; index < derived_.size(); ++index)
        names.insert(firstRole_ + int(index), derived_[index].first);
    return names;
}

} // namespace Parlo
