/*
 * Follows the first Settings row of a live query. Every signal of the query leads to the same
 * check, which compares the row now first with the one held.
 */
#include "LiveSettingsRow.h"

#include "ParloCore/store/Settings.h"

namespace Parlo {

LiveSettingsRow::LiveSettingsRow(ParloCore::ModelContext& context, QObject* parent)
    : QObject(parent)
    , rows_(ParloCore::LiveQuery::of<ParloCore::Settings>(context)) {
    using Query = ParloCore::LiveQuery;
    connect(rows_.get(), &Query::modelReset, this, &LiveSettingsRow::follow);
    connect(rows_.get(), &Query::rowsInserted, this, &LiveSettingsRow::follow);
    connect(rows_.get(), &Query::rowsRemoved, this, &LiveSettingsRow::follow);
    connect(rows_.get(), &Query::countChanged, this, &LiveSettingsRow::follow);
    // The signals tell only of later changes, so a row already present is picked up here.
    follow();
}

LiveSettingsRow::~LiveSettingsRow() = default;

void LiveSettingsRow::follow() {
    ParloCore::Settings* first = rows_->at<ParloCore::Settings>(0);
    // One change may raise several signals; the record is announced only when it is a different
    // object.
    if (first == record_)
        return;
    record_ = first;
    emit recordChanged();
}

} // namespace Parlo
