/*
 * Reports failed autosaves through a latch: the first failure sets told_ and is reported, later
 * ones return early, and a successful save clears it.
 */
#include "SaveFailureNotice.h"

#include "ParloCore/store/ModelContext.h"
#include "TrayIcon.h"

#include <QCoreApplication>
#include <cstdio>

namespace Parlo {

SaveFailureNotice::SaveFailureNotice(ParloCore::ModelContext& context, TrayIcon& tray,
                                     QObject* parent)
    : QObject(parent)
    , tray_(tray) {
    connect(&context, &ParloCore::ModelContext::autosaveFailed, this, &SaveFailureNotice::failed);
    connect(&context, &ParloCore::ModelContext::saved, this, [this] { told_ = false; });
}

void SaveFailureNotice::failed(const QString& description) {
    if (told_)
        return;
    told_ = true;
    // With the description "Disk full" the message reads "Disk full. Your changes are kept and
    // saved as soon as possible.", so the description should come without a full stop.
    const QString message =
        QCoreApplication::translate("Parlo::SaveFailureNotice",
                                    "%1. Your changes are kept and saved as soon as possible.")
            .arg(description);
    std::fprintf(stderr, "Parlo couldn't save: %s\n", qPrintable(message));
    tray_.notify(
        QCoreApplication::translate("Parlo::SaveFailureNotice", "Parlo couldn't save your changes"),
        message);
}

} // namespace Parlo
