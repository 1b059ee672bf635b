// config.ini in the data folder, shared by Linkward and the settings library
// without a lock: every operation opens it afresh by path, nothing is cached.
#pragma once
#include <windows.h>

#include <string>

#include "ProfileRecords.h"

// data folder + "config.ini".
std::wstring ConfigFilePath();

// [Setting] values and the four descriptors into the record, creating the count,
// slot table and descriptors that are missing. A name that could not name the
// slot's files reads as the slot's default "Profile <slot>". Callers validate
// afterwards.
void ReadConfig(tagSETTING_INFO& settings);
// [Setting] "Profile", "Language", "UI_Autorun"; never "Plug" or "FWVersion".
BOOL WriteConfig(const tagSETTING_INFO& settings);
// [Setting] "Profile" alone: a slot chosen on the keyboard or by the foreground
// program leaves the language and start-up choice the page wrote.
void WriteConfigProfile(int slot);

// data folder + "Profiles\<name>.ini", empty when the name is refused.
std::wstring ProfileIniPath(const wchar_t* name);

// The descriptor number of a slot (key Mode_<slot + 1>), -1 when missing.
int ReadModeProfile(int slot);
void WriteModeProfile(int slot, int descriptor);
void WriteProfileCount(int count);

// Section [MyXlistIconInfo<n>].
void ReadProfileInfo(int descriptor, tagPROFILE_ICONINFO& info);
// Also writes Profiles\<name>.ini [GROUP] CurrentProfileName when Profiles\ exists.
// A name that is no safe file name, or whose Profiles\<name>.profile path would
// not fit, is refused: nothing is written, FALSE.
BOOL WriteProfileInfo(int descriptor, const tagPROFILE_ICONINFO& info);
