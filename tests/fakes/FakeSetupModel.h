#pragma once

#include "ParloCore/store/Settings.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

// What the library window reads of the setup model, set by hand. `load` counts its calls and
// takes the settings row it is given, like the real model's load; `startRefresh` only counts.
class FakeSetupModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasLoaded MEMBER hasLoaded_ NOTIFY changed)
    Q_PROPERTY(QStringList installedIDs MEMBER installedIDs_ NOTIFY changed)
    Q_PROPERTY(QString modelAvailability READ modelAvailability NOTIFY changed)
    Q_PROPERTY(ParloCore::Settings* settings READ settings NOTIFY changed)
    Q_PROPERTY(int loadCount READ loadCount NOTIFY changed)
    Q_PROPERTY(int refreshCount READ refreshCount NOTIFY changed)

public:
    using QObject::QObject;

    ParloCore::Settings* settings() const { return settings_; }
    int loadCount() const { return loadCount_; }
    int refreshCount() const { return refreshCount_; }
    QString modelAvailability() const {
        return modelAvailable_ ? QStringLiteral("available") : QStringLiteral("other");
    }

    Q_INVOKABLE void load(ParloCore::Settings* settings, const QStringList& installedIDs,
                          bool modelAvailable);
    Q_INVOKABLE void startRefresh();

signals:
    void changed();

private:
    bool hasLoaded_ = false;
    QStringList installedIDs_;
    bool modelAvailable_ = false;

    QPointer<ParloCore::Settings> settings_;
    int loadCount_ = 0;
    int refreshCount_ = 0;
};
