#pragma once

#include <QObject>

namespace ParloCore {
Q_NAMESPACE

// The five kinds of stored record, in the order their rows are written (a session before
// the draft that refers to it).
enum class RecordType {
    settings,
    rewritePreset,
    dictionaryEntry,
    dictationSession,
    transcriptDraft
};
Q_ENUM_NS(RecordType)

inline constexpr int recordTypeCount = 5;

// What happened to a record in the main context.
enum class RecordChange { inserted, updated, deleted };
Q_ENUM_NS(RecordChange)

} // namespace ParloCore
