// Whether a path names a file, for the store's reads and saves, which must
// tell a file that is not there (a slot without a file, a new file to make)
// from one that is there and cannot be reached.
#pragma once
#include <string>

enum FILE_PRESENCE {
    FILE_THERE,        // something is there, whether or not it can be opened
    FILE_ABSENT,       // nothing has the name
    FILE_LINK_BROKEN,  // a symbolic link whose target (or a folder on its way) is missing
};

FILE_PRESENCE FindFilePresence(const std::wstring& path);
