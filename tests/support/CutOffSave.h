// A store file as a save that a crash cut off between its two moves leaves
// it: no file has its name until the next store read or save finishes that
// save and puts it back.
#pragma once
#include <string>

namespace testsupport {

// Moves the file aside as such a save moves the old version, beside its note.
// False when the file could not be moved or the note written.
bool HideAsCutOffSave(const std::wstring& path);

}  // namespace testsupport
