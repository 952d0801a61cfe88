#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace ParloBench {

class BenchTarget;
class DesktopBench;

// Many whole dictations in a row with one real `parlo` on the bench, the way a day of use goes:
// short utterances from the virtual microphone, held or latched by a double tap, cancelled with
// Escape, undone, reviewed (a password field sends the text to the review card, which copies it),
// rewritten in the "polished" style by the stand-in runtime or typed literally when it fails.
// Each dictation is checked for what reached the target; parlo's memory and descriptors are read
// after the 50th and the last one, and its history after it was ended with SIGTERM.
class DictationSoak {
public:
    struct Figures {
        int dictations = 0;           // made so far
        int deliveredExactlyOnce = 0; // typed once, or deliberately not at all
        int stuckStates = 0;          // the panel never went back to idle
        double residentMegabytesAtReference = 0;
        double residentMegabytesAtEnd = 0;
        int fileDescriptorsAtReference = 0;
        int fileDescriptorsAtEnd = 0;
        qint64 historyRows = 0;
        qint64 expectedHistoryRows = 0;
        QStringList problems; // one line per dictation that went wrong

        double deliveredExactlyOncePercent() const;
        double residentGrowthPercent() const;
        int fileDescriptorGrowth() const {
            return fileDescriptorsAtEnd - fileDescriptorsAtReference;
        }
    };

    static constexpr int referenceDictation = 50;

    DictationSoak(DesktopBench& bench, BenchTarget& target);

    // Called after each dictation with the figures so far; returning false ends the run there
    // (parlo is still measured, ended and its history read).
    using AfterDictation = std::function<bool(const Figures&)>;

    // Starts parlo, makes `dictations` dictations, ends parlo and reads its store; throws
    // BenchError when the bench itself fails (a dictation that goes wrong is only counted).
    Figures run(int dictations, const AfterDictation& afterDictation = {});

private:
    DesktopBench& bench_;
    BenchTarget& target_;
};

} // namespace ParloBench
