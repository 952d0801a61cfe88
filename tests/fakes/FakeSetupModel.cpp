/*
 * Stores what it is given and announces it through the one `changed` signal, sent after the fields
 * are written so that listeners read a consistent state.
 */
#include "FakeSetupModel.h"

void FakeSetupModel::load(ParloCore::Settings* settings, const QStringList& installedIDs,
                          bool modelAvailable) {
    ++loadCount_;
    settings_ = settings;
    installedIDs_ = installedIDs;
    modelAvailable_ = modelAvailable;
    hasLoaded_ = true;
    emit changed();
}

void FakeSetupModel::startRefresh() {
    ++refreshCount_;
    emit changed();
}
