// A profile slot's key assignments, key colours (set 0) and lighting as an XML
// file: Profiles\<name>.profile in the data folder, or <folder><name>.profile.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "ProfileRecords.h"
#include "StoreRead.h"

// folder: null or empty for the data folder's Profiles\, else a path ending in a
// backslash. A new file is UTF-16LE; an existing one is updated in place, in its
// own encoding, keeping elements it does not know (an encoding that cannot hold
// the data exactly gives way to UTF-16LE), read in the same hold of the data
// folder's lock as it is written. The file is written all or nothing.
// In the data folder the name must be a safe file name whose path fits; FALSE,
// with the file as it was, when it is not or the file could not be written.
BOOL WriteProfileFile(const tagPROFILE_DATA& data, const wchar_t* name, const wchar_t* folder);

// WriteProfileFile into the data folder's Profiles\, only when the profile
// has no file: asked in the same hold of the data folder's lock as it is
// written, once a save of it that a crash cut off is finished. A file that is
// there but cannot be read, or a link that leads nowhere, is not missing:
// TRUE, nothing written. FALSE when the lock could not be had, the name is
// refused or the file could not be written.
BOOL WriteProfileFileIfMissing(const tagPROFILE_DATA& data, const wchar_t* name);

// Reads what the file holds into data; fields the file lacks keep their values.
// FALSE, with data unchanged, when the file cannot be read or does not parse.
// Callers reset or copy data first and run ClampProfileData afterwards.
// held (may be null) gets the parts the file gave: a key whose element it
// holds, a key colour, a lighting field. The file is only read, never written back.
BOOL ReadProfileFile(const wchar_t* name, const wchar_t* folder, tagPROFILE_DATA& data,
                     tagPROFILE_PARTS* held = nullptr);

// ReadProfileFile, tried again as ReadRetrying tries; data and held are
// unchanged unless STORE_READ.
StoreReadResult ReadProfileFileRetrying(const wchar_t* name, const wchar_t* folder, tagPROFILE_DATA& data,
                                        tagPROFILE_PARTS* held = nullptr);

// A change of a profile file's values, made on the record read from it (see
// ChangeProfileFile): it edits the fields its maker changed and returns true
// to have them written.
using ProfileChange = std::function<bool(tagPROFILE_DATA& data, StoreReadResult read)>;

// One read, change and write of the data folder's Profiles\<name>.profile in
// one hold of the data folder's lock: no other program's save lands between
// the read and the write. change is given the reset record of resetSlot with
// the file read over it (STORE_READ), or that record alone when there is no
// file (STORE_MISSING). Of an existing file only the values that change made
// differ are written; its other elements, and elements missing for values it
// left, stay as they were. A missing file is made of the whole record. Nothing
// is clamped. A file that is there but cannot be read or parsed, or a link
// that leads nowhere, is not changed: STORE_UNREADABLE, change is not called,
// the last error tells why. Nothing is written when change returns false.
// writeFailed (may be null) becomes TRUE when change asked for a write that
// could not be made, or the name names no file; the last error tells why.
StoreReadResult ChangeProfileFile(const wchar_t* name, int resetSlot, const ProfileChange& change,
                                  BOOL* writeFailed = nullptr);

// The data folder's Profiles\<name>.profile; empty when the name is refused.
std::wstring ProfileFilePath(const wchar_t* name);
