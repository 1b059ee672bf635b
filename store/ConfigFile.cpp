#include "ConfigFile.h"

#include <memory>
#include <vector>

#include "AllOrNothingWrite.h"
#include "DataFolder.h"
#include "DecimalText.h"
#include "ProfileFile.h"
#include "SafeFileName.h"
#include "StoreXml.h"
#include "StringFormat.h"

namespace {

const wchar_t kSetting[] = L"Setting";
const wchar_t kTotalList[] = L"TotalListNumber";
const wchar_t kProfileCountKey[] = L"MyXlistNumber";
const wchar_t kProfileData[] = L"ProfileData";
const wchar_t kNotSent[] = L"NotSent";
const int kMinProfileCount = 4;

std::wstring DescriptorSection(int descriptor) { return FormatText(L"MyXlistIconInfo%d", descriptor); }

std::wstring ModeKey(int slot) { return FormatText(L"Mode_%d", slot + 1); }

std::wstring NotSentKey(int slot) { return FormatText(L"Slot_%d", slot); }
std::wstring NotSentKeysKey(int slot) { return FormatText(L"Keys_%d", slot); }
std::wstring NotSentResetKey(int slot) { return FormatText(L"Reset_%d", slot); }
std::wstring ToldKey(int slot) { return FormatText(L"Told_%d", slot); }

std::wstring ProfilesFolder() { return DataFolderPath(L"Profiles\\"); }

bool FolderExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

enum ConfigOutcome { CONFIG_UNREADABLE, CONFIG_NOT_WRITTEN, CONFIG_DONE };

// One open a try, under the data folder's lock: no save of ours is in the middle.
StoreReadResult ReadStoreBytes(const std::wstring& path, std::string& bytes) {
    return ReadRetrying(path, [&] { return ReadWholeFile(path, bytes) ? TRUE : FALSE; });
}

// An INI file of the store as it is now; a missing one reads as an empty document.
StoreReadResult ReadIniDocument(const std::wstring& path, CIniDocument& ini) {
    std::string bytes;
    const StoreReadResult result = ReadStoreBytes(path, bytes);
    const DWORD error = GetLastError();
    ini = CIniDocument();
    if (result == STORE_READ) ini.Load(bytes);
    SetLastError(error);
    return result;
}

ConfigOutcome ChangeIniFile(const std::wstring& path, const std::function<void(CIniDocument&)>& change) {
    // Held from the read to the end of the write: the other program's change
    // reads what this one wrote, never what it read.
    CStoreLockHold hold(&DataFolderLock());
    if (!hold.Held()) return CONFIG_UNREADABLE;
    CIniDocument ini;
    if (ReadIniDocument(path, ini) == STORE_UNREADABLE) return CONFIG_UNREADABLE;
    change(ini);
    if (!ini.Changed()) return CONFIG_DONE;
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return CONFIG_NOT_WRITTEN;
    }
    bool failedWriting = false;
    return WriteFileAllOrNothing(path, ini.Save(), failedWriting, &DataFolderLock()) ? CONFIG_DONE : CONFIG_NOT_WRITTEN;
}

ConfigOutcome ChangeConfigDocument(const std::function<void(CIniDocument&)>& change) {
    return ChangeIniFile(ConfigFilePath(), change);
}

// The descriptor sections of each slot as ReadConfig settles them: the one its
// Mode_ key names, unless that is missing or negative, or another slot names
// it too. Of two slots naming one section, the slot whose own section it is
// keeps it, else the first; the other gets its own section, which may in turn
// take it from a third. ownGiven marks the slots given their own.
void SettleDescriptors(int (&descriptor)[PROFILE_SLOT_COUNT], bool (&ownGiven)[PROFILE_SLOT_COUNT]) {
    for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot) {
        ownGiven[slot] = descriptor[slot] < 0;
        if (ownGiven[slot]) descriptor[slot] = slot;
    }
    // A slot holding its own section never loses it, so this ends.
    for (bool settled = false; !settled;) {
        settled = true;
        for (int a = 0; a < PROFILE_SLOT_COUNT; ++a) {
            for (int b = a + 1; b < PROFILE_SLOT_COUNT; ++b) {
                if (descriptor[a] != descriptor[b]) continue;
                int loser = descriptor[b] == b ? a : b;
                descriptor[loser] = loser;
                ownGiven[loser] = true;
                settled = false;
            }
        }
    }
}

// A name names Profiles\<name>.ini and .profile: both must be safe paths there.
// The .profile path is the longer one, so where it can be built the .ini can too.
bool NamesProfileFiles(const wchar_t* name) { return !ProfileFilePath(name).empty(); }

void GetDescriptor(const CIniDocument& config, int descriptor, tagPROFILE_ICONINFO& info) {
    const std::wstring section = DescriptorSection(descriptor);
    ZeroMemory(&info, sizeof(info));
    info.ProfileID = descriptor;
    CopyTextField(info.ProfileName, config.GetString(section.c_str(), L"ProfileName", L"").c_str());
    CopyTextField(info.ProfileIconName, config.GetString(section.c_str(), L"ProfileIconName", L"").c_str());
    info.ProfileColor = config.GetInt(section.c_str(), L"ProfileColor", 0);
}

void SetDescriptor(CIniDocument& config, int descriptor, const tagPROFILE_ICONINFO& info) {
    const std::wstring section = DescriptorSection(descriptor);
    config.SetInt(section.c_str(), L"ProfileID", descriptor);
    config.SetString(section.c_str(), L"ProfileName", info.ProfileName);
    config.SetString(section.c_str(), L"ProfileIconName", info.ProfileIconName);
    config.SetInt(section.c_str(), L"ProfileColor", info.ProfileColor);
}

// The record from config.ini, and into config.ini what it lacks; made lists the
// slots whose descriptors were added.
void SettleSettings(CIniDocument& config, tagSETTING_INFO& settings, std::vector<int>& made) {
    made.clear();
    settings.Plug = (BYTE)config.GetInt(kSetting, L"Plug", 0);
    settings.Profile = (BYTE)config.GetInt(kSetting, L"Profile", 0);
    settings.Language = (BYTE)config.GetInt(kSetting, L"Language", 0);
    settings.UI_Autorun = config.GetInt(kSetting, L"UI_Autorun", 1);

    if (config.GetInt(kTotalList, kProfileCountKey, -1) < kMinProfileCount)
        config.SetInt(kTotalList, kProfileCountKey, kMinProfileCount);

    int descriptors[PROFILE_SLOT_COUNT];
    bool ownGiven[PROFILE_SLOT_COUNT];
    for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot)
        descriptors[slot] = config.GetInt(kProfileData, ModeKey(slot).c_str(), -1);
    SettleDescriptors(descriptors, ownGiven);
    for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot) {
        tagPROFILE_ICONINFO& info = settings.ProfileInfo[slot];
        if (ownGiven[slot]) config.SetInt(kProfileData, ModeKey(slot).c_str(), slot);
        // A descriptor that is there is the user's: only a missing one is made,
        // from what the record holds.
        if (ownGiven[slot] && !config.HasSection(DescriptorSection(slot).c_str())) {
            if (NamesProfileFiles(info.ProfileName)) {
                SetDescriptor(config, slot, info);
                made.push_back(slot);
            }
        } else {
            GetDescriptor(config, descriptors[slot], info);
        }
        // A name edited into the file that could reach outside Profiles\ names
        // the slot's own default files instead.
        if (!NamesProfileFiles(info.ProfileName))
            CopyTextField(info.ProfileName, FormatText(L"Profile %d", slot).c_str());
    }
}

// ReadConfig and ReadConfigFile; the record is unchanged unless it returns
// something else than CONFIG_UNREADABLE.
ConfigOutcome ReadSettings(tagSETTING_INFO& settings) {
    std::unique_ptr<tagSETTING_INFO> read(new tagSETTING_INFO(settings));
    std::vector<int> made;
    ConfigOutcome outcome = ChangeConfigDocument([&](CIniDocument& config) {
        *read = settings;
        SettleSettings(config, *read, made);
    });
    if (outcome == CONFIG_UNREADABLE) return outcome;
    settings = *read;
    if (outcome == CONFIG_DONE)
        for (int slot : made)
            if (!MarkProfileSetUp(settings.ProfileInfo[slot].ProfileName)) outcome = CONFIG_NOT_WRITTEN;
    return outcome;
}

BOOL ChangeSetting(const wchar_t* key, int value) {
    return ChangeConfig([&](CIniDocument& config) { config.SetInt(kSetting, key, value); });
}

// config.ini as it is now; what could not be read reads as no values.
CIniDocument CurrentConfig() {
    CIniDocument config;
    ReadConfigDocument(config);
    return config;
}

// A part of a mark: its key holds the request's number; no key, no mark.
void SetPart(CIniDocument& config, const std::wstring& key, int request) {
    if (request != 0) config.SetInt(kNotSent, key.c_str(), request);
    else config.RemoveKey(kNotSent, key.c_str());
}

void SetNotSent(CIniDocument& config, int slot, const NotSentWork& work) {
    SetPart(config, NotSentKey(slot), work.lighting);
    SetPart(config, NotSentKeysKey(slot), work.keys);
    SetPart(config, NotSentResetKey(slot), work.reset);
}

// Told_<slot>: the told numbers of the lighting, the keys and the reset.
NotSentWork ReadTold(const CIniDocument& config, int slot) {
    NotSentWork told;
    const std::wstring text = config.GetString(kNotSent, ToldKey(slot).c_str(), L"");
    const wchar_t* at = text.c_str();
    for (int* part : {&told.lighting, &told.keys, &told.reset})
        if (!ScanDecimal(at, DECIMAL_SCAN_FIELD, *part)) break;
    return told;
}

void SetTold(CIniDocument& config, int slot, const NotSentState& state) {
    // A told number is kept only while its part is marked with it.
    NotSentWork kept;
    if (state.told.lighting == state.marks.lighting) kept.lighting = state.told.lighting;
    if (state.told.keys == state.marks.keys) kept.keys = state.told.keys;
    if (state.told.reset == state.marks.reset) kept.reset = state.told.reset;
    if (!kept.Any()) {
        config.RemoveKey(kNotSent, ToldKey(slot).c_str());
        return;
    }
    config.SetString(kNotSent, ToldKey(slot).c_str(), FormatText(L"%d %d %d", kept.lighting, kept.keys, kept.reset));
}

}  // namespace

std::wstring ConfigFilePath() { return DataFolderPath(L"config.ini"); }

std::wstring ProfileIniPath(const wchar_t* name) {
    std::wstring path;
    BuildNamedPath(path, ProfilesFolder(), name, L".ini");
    return path;
}

BOOL MarkProfileSetUp(const wchar_t* name) {
    // Before the Profiles folder exists there is no profile to mark yet.
    if (!FolderExists(ProfilesFolder())) return TRUE;
    return ChangeIniFile(ProfileIniPath(name), [&](CIniDocument& ini) {
               ini.SetString(L"GROUP", L"CurrentProfileName", name ? name : L"");
           }) == CONFIG_DONE;
}

StoreReadResult ReadProfileIni(const wchar_t* name, CIniDocument& ini) {
    return ReadIniDocument(ProfileIniPath(name), ini);
}

StoreReadResult CopyProfileIni(const wchar_t* from, const wchar_t* to, BOOL* writeFailed) {
    if (writeFailed) *writeFailed = FALSE;
    const std::wstring source = ProfileIniPath(from), target = ProfileIniPath(to);
    // Held from the read to the end of the write: the copy is the list as it
    // is, not as it was before another program's change.
    CStoreLockHold hold(&DataFolderLock());
    if (!hold.Held()) return STORE_UNREADABLE;
    std::string bytes;
    const StoreReadResult read = ReadStoreBytes(source, bytes);
    if (read != STORE_READ) return read;
    bool failedWriting = false;
    if (!target.empty() && WriteFileAllOrNothing(target, bytes, failedWriting, &DataFolderLock())) return read;
    if (target.empty()) SetLastError(ERROR_INVALID_NAME);
    if (writeFailed) *writeFailed = TRUE;
    return read;
}

BOOL RemoveProfileIni(const wchar_t* name) {
    const std::wstring path = ProfileIniPath(name);
    if (path.empty()) return TRUE;
    CStoreLockHold hold(&DataFolderLock());
    if (!hold.Held()) return FALSE;
    // A save of it that a crash cut off is finished first: it would bring the file back.
    return LookForStoreFile(path) == FILE_ABSENT || DeleteFileW(path.c_str());
}

StoreReadResult ReadConfigDocument(CIniDocument& config) { return ReadIniDocument(ConfigFilePath(), config); }

BOOL ChangeConfig(const std::function<void(CIniDocument&)>& change) {
    return ChangeConfigDocument(change) == CONFIG_DONE;
}

BOOL ReadConfig(tagSETTING_INFO& settings) { return ReadSettings(settings) == CONFIG_DONE; }

BOOL ReadConfigFile(tagSETTING_INFO& settings) { return ReadSettings(settings) != CONFIG_UNREADABLE; }

BOOL WriteConfig(const tagSETTING_INFO& settings) {
    return ChangeConfig([&](CIniDocument& config) {
        config.SetInt(kSetting, L"Profile", settings.Profile);
        config.SetInt(kSetting, L"Language", settings.Language);
        config.SetInt(kSetting, L"UI_Autorun", settings.UI_Autorun);
    });
}

BOOL WriteConfigDefaultsIfMissing(const tagSETTING_INFO& defaults) {
    // Asked and written in one hold of the lock, once a save a crash cut off
    // is finished: a config.ini that a save hides for a moment is not missing.
    CStoreLockHold hold(&DataFolderLock());
    if (!hold.Held()) return FALSE;
    const std::wstring path = ConfigFilePath();
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    return LookForStoreFile(path) != FILE_ABSENT || WriteConfig(defaults);
}

BOOL WriteConfigProfile(int slot) { return ChangeSetting(L"Profile", slot); }

BOOL WriteConfigLanguage(int language) { return ChangeSetting(L"Language", language); }

BOOL WriteDeviceState(const wchar_t* firmwareVersion, int plug) {
    return ChangeConfig([&](CIniDocument& config) {
        config.SetString(kSetting, L"FWVersion", firmwareVersion);
        config.SetInt(kSetting, L"Plug", plug);
    });
}

int ReadModeProfile(int slot) { return CurrentConfig().GetInt(kProfileData, ModeKey(slot).c_str(), -1); }

BOOL WriteModeProfile(int slot, int descriptor) {
    return ChangeConfig([&](CIniDocument& config) { config.SetInt(kProfileData, ModeKey(slot).c_str(), descriptor); });
}

BOOL WriteProfileCount(int count) {
    return ChangeConfig([&](CIniDocument& config) { config.SetInt(kTotalList, kProfileCountKey, count); });
}

void ReadProfileInfo(int descriptor, tagPROFILE_ICONINFO& info) { GetDescriptor(CurrentConfig(), descriptor, info); }

BOOL WriteProfileInfo(int descriptor, const tagPROFILE_ICONINFO& info) {
    // The name names files in Profiles\: a name that would reach elsewhere, or
    // whose profile file would not fit in a path, is never recorded, so no later
    // read or write can follow it and no Apply is lost to an unwritable name.
    if (!NamesProfileFiles(info.ProfileName)) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    if (!ChangeConfig([&](CIniDocument& config) { SetDescriptor(config, descriptor, info); })) return FALSE;
    return MarkProfileSetUp(info.ProfileName);
}

NotSentWork ReadNotSent(const CIniDocument& config, int slot) {
    NotSentWork work;
    work.lighting = config.GetInt(kNotSent, NotSentKey(slot).c_str(), 0);
    work.keys = config.GetInt(kNotSent, NotSentKeysKey(slot).c_str(), 0);
    work.reset = config.GetInt(kNotSent, NotSentResetKey(slot).c_str(), 0);
    return work;
}

NotSentWork ReadNotSent(int slot) { return ReadNotSent(CurrentConfig(), slot); }

BOOL ChangeNotSent(int slot, const std::function<void(NotSentWork&)>& change, NotSentWork* before) {
    return ChangeConfig([&](CIniDocument& config) {
        NotSentWork work = ReadNotSent(config, slot);
        if (before) *before = work;
        change(work);
        SetNotSent(config, slot, work);
    });
}

BOOL WriteNotSent(int slot, const NotSentWork& work) {
    return ChangeConfig([&](CIniDocument& config) { SetNotSent(config, slot, work); });
}

BOOL ReadNotSentState(int slot, NotSentState& state) {
    state = NotSentState();
    CIniDocument config;
    if (ReadConfigDocument(config) == STORE_UNREADABLE) return FALSE;
    state.marks = ReadNotSent(config, slot);
    state.told = ReadTold(config, slot);
    return TRUE;
}

BOOL ChangeNotSentState(int slot, const std::function<void(NotSentState&)>& change) {
    return ChangeConfig([&](CIniDocument& config) {
        NotSentState state;
        state.marks = ReadNotSent(config, slot);
        state.told = ReadTold(config, slot);
        change(state);
        SetNotSent(config, slot, state.marks);
        SetTold(config, slot, state);
    });
}

BOOL ClearNotSent(int slot, int request, const SentParts& sent) {
    return ChangeNotSent(slot, [&](NotSentWork& work) {
        if (sent.lighting && work.lighting == request) work.lighting = 0;
        if (sent.keys && work.keys == request) work.keys = 0;
        if (sent.reset && work.reset == request) work.reset = 0;
    });
}
