#pragma once

#include <QString>

namespace Parlo {

// Puts a finished pack folder at its final place. With renameat2 the swap is one step: the
// pack is either the old one or the new one. Where the file system lacks renameat2 (NFS,
// eCryptfs, some FUSE file systems), each step is still a single rename: the old pack is moved
// into the folder being discarded, then the new one into place, and back on failure.
class PackPlacement {
public:
    enum class Method { Automatic, PlainRename };

    // Moves `folder` to `target`. An existing pack at `target` ends up in `folder`'s parent (at
    // `folder` itself, or at `folder` + ".replaced"), for the caller to discard. Throws
    // ServiceError.
    static void replace(const QString& folder, const QString& target,
                        Method method = Method::Automatic);
};

} // namespace Parlo
