#pragma once

#include "DiffSegment.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ParloCore {

// Words of `text`: maximal runs of grapheme clusters none of which is white space.
QStringList splitWords(const QString& text);

// The word-level difference from the literal transcript `from` to the delivered text `to`,
// in reading order: the shortest edit script (Myers' greedy O(ND) algorithm) between the two
// word lists, with canonically equivalent words equal. Removed runs come before added runs.
QList<DiffSegment> wordDiff(const QString& from, const QString& to);

} // namespace ParloCore
