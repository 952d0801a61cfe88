// Types the same mixed text into the bench's target with Parlo's inserter and with
// `xdotool type`, and prints both rates, their ratio and whether the text arrived intact.

#include "TypingDesk.h"

#include "bench/BenchWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>

namespace {

const QString field = QStringLiteral("area");

QString mixedText(int codePoints) {
    const QStringList pieces = {
        QStringLiteral("Plain words, numbers 12345 and punctuation: (a+b)*c = d; "),
        QString::fromUtf8("café crème, naïve façade, Ærøskøbing, Straße, señor, "),
        QString::fromUtf8("€ £ ¥ © ® ™ § ¶ ± × ÷ → ≠ ∞ "),
        QString::fromUtf8("🙂 🚀 "),
        QStringLiteral("\n"),
    };
    QList<uint> text;
    for (int i = 0; text.size() < codePoints; ++i)
        text += pieces[i % pieces.size()].toUcs4();
    text.resize(codePoints);
    if (QChar::isHighSurrogate(text.back()) || text.back() == ' ')
        text.back() = 'x';
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(text.constData()), text.size());
}

struct Run {
    double charactersPerSecond = 0;
    bool intact = false;
};

// Types `text` with `type` into the cleared field and times it until the field holds the text,
// or until it stops changing.
Run measure(ParloTyping::TypingDesk& desk, const QString& text, int characters,
            const std::function<void()>& type) {
    desk.clear(field);
    QElapsedTimer timer;
    timer.start();
    type();
    QString last;
    qint64 arrived = timer.elapsed();
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 2000 && timer.elapsed() < 120000) {
        const QString now = desk.target->field(field).text;
        if (now != last) {
            last = now;
            arrived = timer.elapsed();
            quiet.restart();
        }
        if (now == text)
            break;
        ParloBench::pause(5);
    }
    return {characters * 1000.0 / double(std::max<qint64>(arrived, 1)), last == text};
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    ParloTyping::TypingDesk desk;
    const int characters = 1000;
    const QString text = mixedText(characters);

    const Run parlo = measure(desk, text, characters, [&] { desk.insert(text); });
    const Run xdotool = measure(desk, text, characters, [&] {
        desk.bench.run({QStringLiteral("xdotool"), QStringLiteral("type"),
                        QStringLiteral("--delay"), QStringLiteral("0"), QStringLiteral("--"), text},
                       120000);
    });

    std::printf("typing_parlo_cps: %.0f chars/s\n", parlo.charactersPerSecond);
    std::printf("typing_xdotool_cps: %.0f chars/s\n", xdotool.charactersPerSecond);
    std::printf("typing_ratio_x: %.2f x\n",
                parlo.charactersPerSecond / xdotool.charactersPerSecond);
    std::printf("typing_parlo_intact: %d bool\n", parlo.intact ? 1 : 0);
    std::printf("typing_xdotool_intact: %d bool\n", xdotool.intact ? 1 : 0);
    return 0;
}
