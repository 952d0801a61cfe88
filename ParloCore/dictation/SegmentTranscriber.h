#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace ParloCore {

// A recogniser that transcribes one stretch of speech at a time, such as a speech server on
// this computer. Main thread only.
class SegmentTranscriber {
public:
    virtual ~SegmentTranscriber() = default;

    // `wav` is a whole 16 kHz mono 16-bit WAV file held in memory; `language` a BCP 47
    // identifier; `terms` the words to spell as written. Returns the text as the recogniser
    // wrote it. Throws ServiceError.
    virtual QCoro::Task<QString> transcribe(QByteArray wav, QString language,
                                            QStringList terms) = 0;
};

} // namespace ParloCore
