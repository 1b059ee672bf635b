#include "CutOffSave.h"

#include <windows.h>

#include <vector>

#include "TestSupport.h"

namespace testsupport {

bool HideAsCutOffSave(const std::wstring& path) {
    const size_t nameAt = path.find_last_of(L'\\') + 1;
    const std::wstring save = path.substr(0, nameAt) + L"~orvek0C0FF0";
    // The note names the file replaced and no new file: the old version moved
    // aside is the one to put back.
    const std::wstring note = path.substr(nameAt) + L"\n\n";
    std::vector<unsigned char> bytes;
    for (wchar_t c : note) {
        bytes.push_back((unsigned char)(c & 0xFF));
        bytes.push_back((unsigned char)(c >> 8));
    }
    return WriteFileBytes(save + L".rep", bytes) && MoveFileExW(path.c_str(), (save + L".bak").c_str(), 0);
}

}  // namespace testsupport
