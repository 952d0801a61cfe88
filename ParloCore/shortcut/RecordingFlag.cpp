#include "RecordingFlag.h"

namespace ParloCore {

bool isRecordingShortcut = false;

} // namespace ParloCore
