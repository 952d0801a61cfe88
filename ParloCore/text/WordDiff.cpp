/*
 * Both texts are split into words, the words become integers, and a forward search finds the
 * fewest removals and insertions. Walking back over the saved search states marks the changed
 * words, and wordDiff merges the marks into segments. The words left unmarked on the two sides
 * pair up one to one in order, which the merging loop relies on.
 */
#include "WordDiff.h"

#include <QHash>
#include <QTextBoundaryFinder>
#include <vector>

namespace ParloCore {

namespace {

// Every white-space character is in the Basic Multilingual Plane, so the first code unit says.
bool isWhiteSpaceCluster(QStringView cluster) {
    return cluster.front().isSpace();
}

// The removed positions of `from` and the inserted positions of `to`.
struct EditScript {
    std::vector<bool> removed;
    std::vector<bool> inserted;
};

// Canonically equivalent words get the same number, so the search compares integers.
std::pair<std::vector<int>, std::vector<int>> numberWords(const QStringList& from,
                                                          const QStringList& to) {
    // Numbers are given in order of first sight: "a b" and "b c" become {0, 1} and {1, 2}.
    QHash<QString, int> numbers;
    auto number = [&numbers](const QString& word) {
        const QString canonical = word.normalized(QString::NormalizationForm_C);
        auto found = numbers.constFind(canonical);
        if (found == numbers.constEnd())
            found = numbers.insert(canonical, int(numbers.size()));
        return *found;
    };
    std::vector<int> left;
    std::vector<int> right;
    for (const QString& word : from)
        left.push_back(number(word));
    for (const QString& word : to)
        right.push_back(number(word));
    return {std::move(left), std::move(right)};
}

// On diagonal k = x - y, x words of `from` and y words of `to` are used up, and v[offset + k] is
// the furthest x reached there. For "a b" to "a c", round 0 matches "a" and stops at x = 1, round
// 1 reaches x = 1 on diagonal -1 and x = 2 on diagonal 1, and round 2 ends at (2, 2).
EditScript shortestEditScript(const QStringList& from, const QStringList& to) {
    const auto [left, right] = numberWords(from, to);
    const int n = int(left.size());
    const int m = int(right.size());
    const int max = n + m;
    // Diagonals -max-1 to max+1 are read, so this offset maps them to indexes 0 to 2 * max + 2.
    const int offset = max + 1;
    std::vector<int> v(2 * max + 3, 0);
    // trace[d] holds the fronts of diagonals -d..d as they were before round d.
    std::vector<std::vector<int>> trace;
    int finalD = 0;
    for (int d = 0; d <= max; ++d) {
        // The copy takes in one extra diagonal on each side, because the way back reads the
        // neighbours k - 1 and k + 1.
        trace.emplace_back(v.begin() + offset - d - 1, v.begin() + offset + d + 2);
        bool reached = false;
        for (int k = -d; k <= d; k += 2) {
            // Coming from k + 1 inserts a word and leaves x alone; coming from k - 1 removes one.
            // A tie goes to the removal.
            int x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1]))
                        ? v[offset + k + 1]
                        : v[offset + k - 1] + 1;
            int y = x - k;
            while (x < n && y < m && left[x] == right[y]) {
                ++x;
                ++y;
            }
            v[offset + k] = x;
            if (x >= n && y >= m) {
                reached = true;
                break;
            }
        }
        if (reached) {
            finalD = d;
            break;
        }
    }

    EditScript script{std::vector<bool>(n, false), std::vector<bool>(m, false)};
    int x = n;
    int y = m;
    // Repeats the forward choice on the same saved fronts, so it follows the same path. In the
    // example above, d = 2 marks "c" inserted and d = 1 marks "b" removed; matched words need no
    // mark.
    for (int d = finalD; d > 0; --d) {
        const std::vector<int>& front = trace[d];
        auto at = [&front, d](int k) { return front[k + d + 1]; };
        const int k = x - y;
        const bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
        const int previousK = down ? k + 1 : k - 1;
        const int previousX = at(previousK);
        const int previousY = previousX - previousK;
        if (down)
            script.inserted[previousY] = true;
        else
            script.removed[previousX] = true;
        x = previousX;
        y = previousY;
    }
    return script;
}

void append(QList<DiffSegment>& segments, DiffSegment::Kind kind, const QString& word) {
    if (!segments.isEmpty() && segments.last().kind == kind) {
        segments.last().text += QLatin1Char(' ') + word;
        return;
    }
    segments.append({kind, word});
}

} // namespace

QStringList splitWords(const QString& text) {
    QStringList words;
    QString word;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        // Two successive boundaries differ, so the cluster has the first unit that
        // isWhiteSpaceCluster reads.
        const QStringView cluster = QStringView(text).sliced(start, end - start);
        start = end;
        if (isWhiteSpaceCluster(cluster)) {
            if (!word.isEmpty())
                words.append(std::exchange(word, {}));
        } else {
            word += cluster;
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

QList<DiffSegment> wordDiff(const QString& from, const QString& to) {
    const QStringList literal = splitWords(from);
    const QStringList shown = splitWords(to);
    const EditScript script = shortestEditScript(literal, shown);

    QList<DiffSegment> segments;
    qsizetype i = 0;
    qsizetype j = 0;
    for (;;) {
        // An added word does not move i, so between two shared words every removed word comes out
        // before the added ones.
        while (i < literal.size() && script.removed[i])
            append(segments, DiffSegment::Kind::removed, literal[i++]);
        if (i >= literal.size() && j >= shown.size())
            break;
        if (j < shown.size() && script.inserted[j]) {
            append(segments, DiffSegment::Kind::added, shown[j++]);
            continue;
        }
        // Neither word is marked, so they are a pair; the spelling of the shown text is used.
        append(segments, DiffSegment::Kind::same, shown[j]);
        ++i;
        ++j;
    }
    return segments;
}

} // namespace ParloCore
