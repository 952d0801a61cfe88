#pragma once

#include <QString>
#include <QStringList>

namespace Parlo {

// The small instruction-tuned models Parlo rewrites with, smallest first. All of them run at
// dictation speed on a laptop CPU with a few GB of memory; the first is the one Setup pulls.
class PreferredModels {
public:
    static const QStringList& names();
    // The first preferred model among the runtime's installed ones, as the runtime names it;
    // empty when none is installed. A name without a tag means its ":latest" tag.
    static QString firstInstalled(const QStringList& installed);
};

} // namespace Parlo
