#pragma once

#include "ParloCore/store/LiveQuery.h"
#include "ParloCore/store/Settings.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace Parlo {

// The first record of a live query of every Settings row, or null while there is none.
class LiveSettingsRow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the Setup window")
    Q_PROPERTY(ParloCore::Settings* record READ record NOTIFY recordChanged)

public:
    explicit LiveSettingsRow(ParloCore::ModelContext& context, QObject* parent = nullptr);
    ~LiveSettingsRow() override;

    ParloCore::Settings* record() const { return record_; }

signals:
    void recordChanged();

private:
    void follow();

    std::unique_ptr<ParloCore::LiveQuery> rows_;
    QPointer<ParloCore::Settings> record_;
};

} // namespace Parlo
