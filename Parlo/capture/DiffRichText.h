#pragma once

#include "ParloCore/text/DiffSegment.h"

#include <QColor>
#include <QList>
#include <QString>

namespace Parlo {

// The word diff as rich text for a Qt Quick text item: common runs plain, added runs on
// `addedFill` in `addedInk`, removed runs struck through on `removedFill` in `removedInk`.
// Every run is HTML-escaped, so transcript text can never inject markup.
struct DiffRichText {
    struct Colours {
        QColor addedInk;
        QColor addedFill;
        QColor removedInk;
        QColor removedFill;
    };

    static QString build(const QList<ParloCore::DiffSegment>& segments, const Colours& colours);
};

} // namespace Parlo
