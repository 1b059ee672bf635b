// config.ini in the data folder, shared by Linkward and the settings library
// without a lock: every operation opens it afresh by path, nothing is cached.
#pragma once
#include <windows.h>

#include <string>

#include "ProfileRecords.h"

// Every write below returns TRUE only when each of its values reached config.ini
// (or the per-profile file), FALSE with the platform's last error otherwise.

// data folder + "config.ini"; empty while there is no data folder.
std::wstring ConfigFilePath();

// [Setting] values and the four descriptors into the record, creating the count,
// slot table and descriptors that are missing. Two slots never share one
// descriptor section: a slot whose Mode_ key is missing, negative or names the
// section of another slot gets its own (slot n, section n), written back. A
// name that could not name the slot's files reads as the slot's default
// "Profile <slot>". Callers validate afterwards. FALSE when something it had
// to write back could not be written.
BOOL ReadConfig(tagSETTING_INFO& settings);
// ReadConfig once config.ini can be read, tried again as ReadRetrying tries.
// FALSE, with settings unchanged and the reason as the thread's last error,
// when config.ini is there but cannot be read (another program holds it): the
// private-profile functions would give every value its default. A missing
// config.ini reads as ReadConfig reads it; what ReadConfig could not write
// back does not make this fail.
BOOL ReadConfigFile(tagSETTING_INFO& settings);
// [Setting] "Profile", "Language", "UI_Autorun"; never "Plug" or "FWVersion".
BOOL WriteConfig(const tagSETTING_INFO& settings);
// [Setting] "Profile" alone: a slot chosen on the keyboard, by the foreground
// program or on the page leaves the language and start-up choice alone.
BOOL WriteConfigProfile(int slot);
// [Setting] "Profile" as config.ini holds it now: the current slot, whoever
// chose it last; -1 when it holds none of the four.
int ReadConfigProfile();

// [Setting] "Language" and "UI_Autorun": the page's own choices.
struct ConfigChoices {
    int language;
    int autorun;
    bool operator==(const ConfigChoices& other) const { return language == other.language && autorun == other.autorun; }
};
ConfigChoices ReadConfigChoices();
BOOL WriteConfigChoices(const ConfigChoices& choices);

// data folder + "Profiles\<name>.ini", empty when the name is refused.
std::wstring ProfileIniPath(const wchar_t* name);

// The descriptor number of a slot (key Mode_<slot + 1>), -1 when missing.
int ReadModeProfile(int slot);
BOOL WriteModeProfile(int slot, int descriptor);
BOOL WriteProfileCount(int count);

// Section [MyXlistIconInfo<n>].
void ReadProfileInfo(int descriptor, tagPROFILE_ICONINFO& info);
// Also writes Profiles\<name>.ini [GROUP] CurrentProfileName when Profiles\ exists.
// A name that is no safe file name, or whose Profiles\<name>.profile path would
// not fit, is refused: nothing is written, FALSE. FALSE too when a value could
// not be written.
BOOL WriteProfileInfo(int descriptor, const tagPROFILE_ICONINFO& info);
