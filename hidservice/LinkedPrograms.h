// The programs linked to each profile slot: while a keyboard is attached, a
// listed program coming to the foreground makes its slot current.
#pragma once
#include <windows.h>

#include <string>

#include "ProfileRecords.h"

constexpr int LINKEXE_COUNT = 5;

// One slot's linked programs, from Profiles\<name>.ini [GROUP] LinkExe0..LinkExe4.
struct tagLINKEXE_INFO {
    wchar_t LinkExe[LINKEXE_COUNT][MAX_PATH];
};

// Refills the list from the data folder's Profiles\<name>.ini, read whole
// under the data folder's lock once a save of it that a crash cut off is
// finished. Missing keys, and a file that is missing or could not be read,
// give empty entries.
void ReadLinkExeList(tagLINKEXE_INFO& list, const wchar_t* profileName);

// The file name and extension of a path ("C:\Games\Foo.EXE" gives "Foo.EXE").
std::wstring FileNameOfPath(const std::wstring& path);

// The executable file name of the foreground window's process, empty when
// there is none.
std::wstring ForegroundProgramName();

// The first slot 0..3 whose list names the program (ignoring case), or -1.
// The exempt program "quenta.exe" never selects a slot.
int FindLinkedSlot(const tagLINKEXE_INFO (&lists)[PROFILE_SLOT_COUNT], const std::wstring& program);
