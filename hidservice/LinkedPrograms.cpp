/*
 * Reads each profile slot's linked program names from its ini file and finds the foreground
 * window's executable through a process snapshot. The two are then matched by file name alone, so
 * a listed full path matches the program wherever it runs from.
 */
#include "LinkedPrograms.h"

#include <tlhelp32.h>

#include <cwchar>
#include <cstdlib>

#include "ConfigFile.h"
#include "StringFormat.h"

namespace {
const wchar_t kExemptProgram[] = L"quenta.exe";
}

// Zeroing first keeps every entry terminated, even one whose stored value is longer than MAX_PATH
// - 1 characters, because the copy never touches the last character.
void ReadLinkExeList(tagLINKEXE_INFO& list, const wchar_t* profileName) {
    ZeroMemory(&list, sizeof list);
    // A list that could not be read lists nothing until the next read.
    CIniDocument ini;
    ReadProfileIni(profileName, ini);
    for (int j = 0; j < LINKEXE_COUNT; ++j) {
        std::wstring value = ini.GetString(L"GROUP", FormatText(L"LinkExe%d", j).c_str(), L"");
        wcsncpy(list.LinkExe[j], value.c_str(), MAX_PATH - 1);
    }
}

std::wstring FileNameOfPath(const std::wstring& path) {
    wchar_t drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
    // A path that _wsplitpath_s cannot split gives an empty name, which FindLinkedSlot treats as
    // no match.
    if (_wsplitpath_s(path.c_str(), drive, dir, name, ext) != 0) return std::wstring();
    return std::wstring(name) + ext;
}

std::wstring ForegroundProgramName() {
    DWORD processId = 0;
    HWND front = GetForegroundWindow();
    if (!front || !GetWindowThreadProcessId(front, &processId)) return std::wstring();
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return std::wstring();
    std::wstring name;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    // The snapshot is searched for the foreground window's process id. When no entry has that id,
    // the name stays empty.
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == processId) {
            name = FileNameOfPath(entry.szExeFile);
            break;
        }
    }
    CloseHandle(snapshot);
    return name;
}

int FindLinkedSlot(const tagLINKEXE_INFO (&lists)[PROFILE_SLOT_COUNT], const std::wstring& program) {
    if (program.empty() || _wcsicmp(program.c_str(), kExemptProgram) == 0) return -1;
    // Slots are tried from 0 upward, so a program listed for two slots selects the lower one.
    for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot) {
        for (int j = 0; j < LINKEXE_COUNT; ++j) {
            std::wstring listed = FileNameOfPath(lists[slot].LinkExe[j]);
            if (!listed.empty() && _wcsicmp(listed.c_str(), program.c_str()) == 0) return slot;
        }
    }
    return -1;
}
