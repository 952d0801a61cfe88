#pragma once

#include <QString>

namespace Parlo {

// How a desktop's key binding starts this Parlo: the word a shell runs for it.
class ParloInvocation {
public:
    // "parlo" when that name, looked up in `searchPath` (a PATH value), is `executable` itself;
    // otherwise `executable`'s absolute path, quoted for a shell when it holds anything beyond
    // letters, digits and `/._+-@%:,`.
    static QString forKeyBindings(const QString& executable, const QString& searchPath);
    // The same for the running process and its own PATH.
    static QString current();
    // `word` as one word for a POSIX shell.
    static QString shellQuoted(const QString& word);
};

} // namespace Parlo
