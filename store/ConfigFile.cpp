#include "ConfigFile.h"

#include "DataFolder.h"
#include "IniFile.h"
#include "ProfileFile.h"
#include "SafeFileName.h"
#include "StoreRead.h"
#include "StringFormat.h"

namespace {

const wchar_t kSetting[] = L"Setting";
const wchar_t kTotalList[] = L"TotalListNumber";
const wchar_t kProfileCountKey[] = L"MyXlistNumber";
const wchar_t kProfileData[] = L"ProfileData";
const int kMinProfileCount = 4;

CIniFile Config() { return CIniFile(ConfigFilePath()); }

std::wstring DescriptorSection(int descriptor) { return FormatText(L"MyXlistIconInfo%d", descriptor); }

std::wstring ModeKey(int slot) { return FormatText(L"Mode_%d", slot + 1); }

std::wstring ProfilesFolder() { return DataFolderPath(L"Profiles\\"); }

bool FolderExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The descriptor section of each slot as ReadConfig settles it: the one its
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

}  // namespace

std::wstring ConfigFilePath() { return DataFolderPath(L"config.ini"); }

std::wstring ProfileIniPath(const wchar_t* name) {
    std::wstring path;
    BuildNamedPath(path, ProfilesFolder(), name, L".ini");
    return path;
}

BOOL ReadConfig(tagSETTING_INFO& settings) {
    CIniFile config = Config();
    settings.Plug = (BYTE)config.GetInt(kSetting, L"Plug", 0);
    settings.Profile = (BYTE)config.GetInt(kSetting, L"Profile", 0);
    settings.Language = (BYTE)config.GetInt(kSetting, L"Language", 0);
    settings.UI_Autorun = config.GetInt(kSetting, L"UI_Autorun", 1);

    bool written = true;
    if (config.GetInt(kTotalList, kProfileCountKey, -1) < kMinProfileCount)
        written = WriteProfileCount(kMinProfileCount) && written;

    int descriptors[PROFILE_SLOT_COUNT];
    bool ownGiven[PROFILE_SLOT_COUNT];
    for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot) descriptors[slot] = ReadModeProfile(slot);
    SettleDescriptors(descriptors, ownGiven);
    for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot) {
        if (ownGiven[slot]) {
            written = WriteModeProfile(slot, slot) && written;
            // A descriptor that is there is the user's: only a missing one is made.
            if (config.HasSection(DescriptorSection(slot).c_str())) ReadProfileInfo(slot, settings.ProfileInfo[slot]);
            else written = WriteProfileInfo(slot, settings.ProfileInfo[slot]) && written;
        } else {
            ReadProfileInfo(descriptors[slot], settings.ProfileInfo[slot]);
        }
        // A name edited into the file that could reach outside Profiles\ names
        // the slot's own default files instead.
        tagPROFILE_ICONINFO& info = settings.ProfileInfo[slot];
        if (!NamesProfileFiles(info.ProfileName))
            CopyTextField(info.ProfileName, FormatText(L"Profile %d", slot).c_str());
    }
    return written;
}

BOOL ReadConfigFile(tagSETTING_INFO& settings) {
    const std::wstring path = ConfigFilePath();
    const auto opens = [&] {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return FALSE;
        CloseHandle(file);
        return TRUE;
    };
    if (ReadRetrying(path, opens) == STORE_UNREADABLE) return FALSE;
    ReadConfig(settings);
    return TRUE;
}

BOOL WriteConfigProfile(int slot) { return Config().WriteInt(kSetting, L"Profile", slot); }

int ReadConfigProfile() {
    const int slot = Config().GetInt(kSetting, L"Profile", -1);
    return slot >= 0 && slot < PROFILE_SLOT_COUNT ? slot : -1;
}

ConfigChoices ReadConfigChoices() {
    CIniFile config = Config();
    return {config.GetInt(kSetting, L"Language", 0), config.GetInt(kSetting, L"UI_Autorun", 1)};
}

BOOL WriteConfigChoices(const ConfigChoices& choices) {
    CIniFile config = Config();
    return config.WriteInt(kSetting, L"Language", choices.language) &&
           config.WriteInt(kSetting, L"UI_Autorun", choices.autorun);
}

BOOL WriteConfig(const tagSETTING_INFO& settings) {
    CIniFile config = Config();
    return config.WriteInt(kSetting, L"Profile", settings.Profile) &&
           config.WriteInt(kSetting, L"Language", settings.Language) &&
           config.WriteInt(kSetting, L"UI_Autorun", settings.UI_Autorun);
}

int ReadModeProfile(int slot) { return Config().GetInt(kProfileData, ModeKey(slot).c_str(), -1); }

BOOL WriteModeProfile(int slot, int descriptor) {
    return Config().WriteInt(kProfileData, ModeKey(slot).c_str(), descriptor);
}

BOOL WriteProfileCount(int count) { return Config().WriteInt(kTotalList, kProfileCountKey, count); }

void ReadProfileInfo(int descriptor, tagPROFILE_ICONINFO& info) {
    CIniFile config = Config();
    std::wstring section = DescriptorSection(descriptor);
    ZeroMemory(&info, sizeof(info));
    info.ProfileID = descriptor;
    CopyTextField(info.ProfileName, config.GetString(section.c_str(), L"ProfileName", L"").c_str());
    CopyTextField(info.ProfileIconName, config.GetString(section.c_str(), L"ProfileIconName", L"").c_str());
    info.ProfileColor = config.GetInt(section.c_str(), L"ProfileColor", 0);
}

BOOL WriteProfileInfo(int descriptor, const tagPROFILE_ICONINFO& info) {
    // The name names files in Profiles\: a name that would reach elsewhere, or
    // whose profile file would not fit in a path, is never recorded, so no later
    // read or write can follow it and no Apply is lost to an unwritable name.
    if (!NamesProfileFiles(info.ProfileName)) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }

    CIniFile config = Config();
    std::wstring section = DescriptorSection(descriptor);
    if (!config.WriteInt(section.c_str(), L"ProfileID", descriptor) ||
        !config.WriteString(section.c_str(), L"ProfileName", info.ProfileName) ||
        !config.WriteString(section.c_str(), L"ProfileIconName", info.ProfileIconName) ||
        !config.WriteInt(section.c_str(), L"ProfileColor", info.ProfileColor))
        return FALSE;

    // Before the Profiles folder exists there is no profile to mark yet.
    if (!FolderExists(ProfilesFolder())) return TRUE;
    return CIniFile(ProfileIniPath(info.ProfileName)).WriteString(L"GROUP", L"CurrentProfileName", info.ProfileName);
}
