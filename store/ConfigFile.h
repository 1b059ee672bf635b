// config.ini in the data folder, shared by Linkward and the settings library.
// It is read in one piece (one open, under the data folder's lock, parsed in
// memory) and changed in one piece: a change reads it, edits it in memory and
// writes it back, all or nothing, before it lets the lock go. So the two
// programs never lose each other's keys, and no reader meets config.ini
// empty, half written or as defaults. A config.ini that could not be read is
// no data: nothing is written over it.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "IniDocument.h"
#include "ProfileRecords.h"
#include "StoreRead.h"

// Every function below that writes returns TRUE only when config.ini (and the
// per-profile file, where it says so) holds what it wrote; FALSE, with the
// platform's last error, when config.ini could not be read (nothing is then
// written) or written.

// data folder + "config.ini"; empty while there is no data folder.
std::wstring ConfigFilePath();

// config.ini as it is now; a missing one reads as an empty document
// (STORE_MISSING). On STORE_UNREADABLE the document is empty and the thread's
// last error tells why.
StoreReadResult ReadConfigDocument(CIniDocument& config);
// Reads config.ini, lets change edit it and writes it back whole when the
// edit changed it, holding the data folder's lock from the read to the end of
// the write.
BOOL ChangeConfig(const std::function<void(CIniDocument&)>& change);

// [Setting] values and the four descriptors into the record, adding the count,
// slot table and descriptors that are missing. Two slots never share one
// descriptor section: a slot whose Mode_ key is missing, negative or names the
// section of another slot gets its own (slot n, section n), written back. A
// name that could not name the slot's files reads as the slot's default
// "Profile <slot>". Callers validate afterwards. FALSE, with the record as it
// was, when config.ini could not be read; FALSE too when what it had to add
// could not be written (the record then holds what was read).
BOOL ReadConfig(tagSETTING_INFO& settings);
// ReadConfig, except that what it could not add does not make it fail: FALSE
// only when config.ini is there but could not be read (another program holds
// it), with the record unchanged.
BOOL ReadConfigFile(tagSETTING_INFO& settings);
// [Setting] "Profile", "Language", "UI_Autorun"; never "Plug" or "FWVersion".
BOOL WriteConfig(const tagSETTING_INFO& settings);
// WriteConfig of the defaults, only when there is no config.ini: asked in the
// same hold of the data folder's lock as it is written, once a save of it
// that a crash cut off is finished. A config.ini that is there but cannot be
// read, or a link that leads nowhere, is not missing: TRUE, nothing written.
// FALSE when the lock could not be had or the defaults could not be written.
BOOL WriteConfigDefaultsIfMissing(const tagSETTING_INFO& defaults);
// [Setting] "Profile" alone: the current slot.
BOOL WriteConfigProfile(int slot);
// [Setting] "Language" alone: the language the user chose on the page.
BOOL WriteConfigLanguage(int language);
// [Setting] "FWVersion" and "Plug": the keyboard's state as Linkward last saw it.
BOOL WriteDeviceState(const wchar_t* firmwareVersion, int plug);

// data folder + "Profiles\<name>.ini", empty when the name is refused.
std::wstring ProfileIniPath(const wchar_t* name);
// Profiles\<name>.ini [GROUP] CurrentProfileName: the mark of a profile set
// up, changed in one read, change and write as config.ini is, keeping what
// else the file holds. TRUE, with nothing written, while Profiles\ does not
// exist.
BOOL MarkProfileSetUp(const wchar_t* name);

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

// Work saved into a slot's profile file that has not reached the keyboard.
// The page marks it before it saves, with the number of the request it makes
// to send it; Linkward clears the mark once that request, or a later one of
// the mark's number, has been sent whole. The mark outlives both programs.
struct NotSentWork {
    int mark = 0;        // the request's number; 0: everything saved is on the keyboard
    bool keys = false;   // more than the lighting: the key map and macros too
    bool reset = false;  // the keyboard's reset command goes first
    bool operator==(const NotSentWork& other) const {
        return mark == other.mark && keys == other.keys && reset == other.reset;
    }
};
NotSentWork ReadNotSent(const CIniDocument& config, int slot);
// The slot's mark as config.ini holds it now; none when it cannot be read.
NotSentWork ReadNotSent(int slot);
// Marks the slot with work's number, keeping the keys and reset already
// marked; before receives the mark that was there.
BOOL MarkNotSent(int slot, const NotSentWork& work, NotSentWork* before = nullptr);
// The slot's mark becomes exactly work (a mark of 0 removes it).
BOOL WriteNotSent(int slot, const NotSentWork& work);
// Clears the slot's mark when it still has that number and what was sent
// covers it: a lighting upload (keysSent false) covers no keys.
BOOL ClearNotSent(int slot, int mark, bool keysSent);
