#include "ConfigFile.h"

#include "DataFolder.h"
#include "IniFile.h"
#include "ProfileFile.h"
#include "SafeFileName.h"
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

std::wstring ProfilesFolder() { return GetDataFolder() + L"Profiles\\"; }

// A name names Profiles\<name>.ini and .profile: both must be safe paths there.
// The .profile path is the longer one, so where it can be built the .ini can too.
bool NamesProfileFiles(const wchar_t* name) { return !ProfileFilePath(name).empty(); }

}  // namespace

std::wstring ConfigFilePath() { return GetDataFolder() + L"config.ini"; }

std::wstring ProfileIniPath(const wchar_t* name) {
    std::wstring path;
    BuildNamedPath(path, ProfilesFolder(), name, L".ini");
    return path;
}

void ReadConfig(tagSETTING_INFO& settings) {
    CIniFile config = Config();
    settings.Plug = (BYTE)config.GetInt(kSetting, L"Plug", 0);
    settings.Profile = (BYTE)config.GetInt(kSetting, L"Profile", 0);
    settings.Language = (BYTE)config.GetInt(kSetting, L"Language", 0);
    settings.UI_Autorun = config.GetInt(kSetting, L"UI_Autorun", 1);

    if (config.GetInt(kTotalList, kProfileCountKey, -1) < kMinProfileCount) WriteProfileCount(kMinProfileCount);

    for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot) {
        int descriptor = ReadModeProfile(slot);
        if (descriptor == -1) {
            WriteModeProfile(slot, slot);
            // A descriptor that is there is the user's: only a missing one is made.
            if (config.HasSection(DescriptorSection(slot).c_str())) ReadProfileInfo(slot, settings.ProfileInfo[slot]);
            else WriteProfileInfo(slot, settings.ProfileInfo[slot]);
        } else {
            ReadProfileInfo(descriptor, settings.ProfileInfo[slot]);
        }
        // A name edited into the file that could reach outside Profiles\ names
        // the slot's own default files instead.
        tagPROFILE_ICONINFO& info = settings.ProfileInfo[slot];
        if (!NamesProfileFiles(info.ProfileName))
            CopyTextField(info.ProfileName, FormatText(L"Profile %d", slot).c_str());
    }
}

void WriteConfigProfile(int slot) { Config().WriteInt(kSetting, L"Profile", slot); }

BOOL WriteConfig(const tagSETTING_INFO& settings) {
    CIniFile config = Config();
    return config.WriteInt(kSetting, L"Profile", settings.Profile) &&
           config.WriteInt(kSetting, L"Language", settings.Language) &&
           config.WriteInt(kSetting, L"UI_Autorun", settings.UI_Autorun);
}

int ReadModeProfile(int slot) { return Config().GetInt(kProfileData, ModeKey(slot).c_str(), -1); }

void WriteModeProfile(int slot, int descriptor) { Config().WriteInt(kProfileData, ModeKey(slot).c_str(), descriptor); }

void WriteProfileCount(int count) { Config().WriteInt(kTotalList, kProfileCountKey, count); }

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
    if (!NamesProfileFiles(info.ProfileName)) return FALSE;

    CIniFile config = Config();
    std::wstring section = DescriptorSection(descriptor);
    config.WriteInt(section.c_str(), L"ProfileID", descriptor);
    config.WriteString(section.c_str(), L"ProfileName", info.ProfileName);
    config.WriteString(section.c_str(), L"ProfileIconName", info.ProfileIconName);
    config.WriteInt(section.c_str(), L"ProfileColor", info.ProfileColor);

    CIniFile(ProfileIniPath(info.ProfileName)).WriteString(L"GROUP", L"CurrentProfileName", info.ProfileName);
    return TRUE;
}
