/*
 * Picks the word that starts this executable: the bare name if the search path leads to the same
 * file, else its full path, quoted where a shell needs it.
 */
#include "ParloInvocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Parlo {

namespace {

const QString bareName = QStringLiteral("parlo");

bool needsQuotes(const QString& word) {
    // Unquoted, an empty word would vanish from the command line.
    if (word.isEmpty())
        return true;
    for (const QChar c : word) {
        const bool plain =
            (c.unicode() < 0x80 && c.isLetterOrNumber()) || QStringView(u"/._+-@%:,").contains(c);
        if (!plain)
            return true;
    }
    return false;
}

} // namespace

QString ParloInvocation::forKeyBindings(const QString& executable, const QString& searchPath) {
    const QString self = QFileInfo(executable).canonicalFilePath();
    const QString found = QStandardPaths::findExecutable(
        bareName, searchPath.split(QDir::listSeparator(), Qt::SkipEmptyParts));
    // Both paths have symbolic links resolved, so a link in the search path that leads to this
    // executable counts as a match.
    if (!self.isEmpty() && !found.isEmpty() && QFileInfo(found).canonicalFilePath() == self)
        return bareName;
    return shellQuoted(self.isEmpty() ? QFileInfo(executable).absoluteFilePath() : self);
}

QString ParloInvocation::current() {
    return forKeyBindings(QCoreApplication::applicationFilePath(), qEnvironmentVariable("PATH"));
}

QString ParloInvocation::shellQuoted(const QString& word) {
    if (!needsQuotes(word))
        return word;
    QString quoted = word;
    // Nothing can be escaped inside single quotes, so each quote closes the string, adds an
    // escaped quote and reopens it: it's becomes 'it'\''s'.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

} // namespace Parlo
