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
// Profiles\<name>.ini as it is now, read as config.ini is (ReadConfigDocument).
StoreReadResult ReadProfileIni(const wchar_t* name, CIniDocument& ini);
// A profile's program list given to its new name: Profiles\<from>.ini read and
// written whole (all or nothing) as Profiles\<to>.ini in one hold of the
// lock, once a save of it that a crash cut off is finished. STORE_MISSING,
// with nothing written, when there is no <from>.ini; STORE_UNREADABLE, with
// nothing written, when it is there but cannot be read, or is a link that
// leads nowhere. writeFailed (may be null) becomes TRUE when <to>.ini could
// not be written. The last error tells why.
StoreReadResult CopyProfileIni(const wchar_t* from, const wchar_t* to, BOOL* writeFailed = nullptr);
// Profiles\<name>.ini removed under the lock; TRUE when it is gone.
BOOL RemoveProfileIni(const wchar_t* name);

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

// Work saved into a slot's profile file that has not reached the keyboard,
// in three parts: each names the request of the page that carries it to the
// keyboard, or is 0 when that part is on the keyboard. The page marks a part
// before it saves it; Linkward clears a part once the request it names has
// sent that part whole, and no other request does. The marks outlive both
// programs: a part whose request was lost stays marked until it is sent.
struct NotSentWork {
    // A part saved with no request to carry it yet (key edits saved by a
    // lighting APPLY, which sends the lighting alone); no request has this number.
    static constexpr int UNCARRIED = 1;
    int lighting = 0;  // the lighting and the key colours
    int keys = 0;      // the key map and the macros
    int reset = 0;     // the keyboard's reset command, which goes first
    bool Any() const { return lighting != 0 || keys != 0 || reset != 0; }
    bool operator==(const NotSentWork& other) const {
        return lighting == other.lighting && keys == other.keys && reset == other.reset;
    }
};
NotSentWork ReadNotSent(const CIniDocument& config, int slot);
// The slot's mark as config.ini holds it now; none when it cannot be read.
NotSentWork ReadNotSent(int slot);
// Reads the slot's mark, lets change edit it and writes it back, in one hold
// of the lock; before (may be null) receives the mark as it was.
BOOL ChangeNotSent(int slot, const std::function<void(NotSentWork&)>& change, NotSentWork* before = nullptr);
// The slot's mark becomes exactly work.
BOOL WriteNotSent(int slot, const NotSentWork& work);
// What one request sent whole.
struct SentParts {
    bool lighting = false;
    bool keys = false;
    bool reset = false;
    bool Any() const { return lighting || keys || reset; }
};
// Clears each part of the slot's mark that names request and was sent.
BOOL ClearNotSent(int slot, int request, const SentParts& sent);

// A slot's marks, and the request numbers the page has told the user of as
// not on the keyboard, part by part: a part whose told number is its mark's
// has been told, also by a page that ran before. Only the page writes what it
// told.
struct NotSentState {
    NotSentWork marks;
    NotSentWork told;
};
// FALSE, with the last error and the state empty, when config.ini could not be read.
BOOL ReadNotSentState(int slot, NotSentState& state);
// Reads the slot's state, lets change edit it and writes it back, in one hold of the lock.
BOOL ChangeNotSentState(int slot, const std::function<void(NotSentState&)>& change);
