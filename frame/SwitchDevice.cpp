/*
 * Builds the device list from the subkeys of the product key under HKEY_LOCAL_MACHINE. Each
 * device's texts come from its own subkey, and its firmware version and plug state come from a
 * config.ini under the roaming application data folder. One list index is current.
 * ChooseStartDevice picks a starting index from ExitDeviceName under HKEY_CURRENT_USER and the
 * plug states, and the destructor writes the current device's key name back there. Index lookups
 * go through GetDevice, which yields null for an index the list has no position for.
 */
#include "SwitchDevice.h"

#include <shlobj.h>

#include <vector>

#include "IniFile.h"
#include "StringFormat.h"

const wchar_t* const PRODUCT_REGISTRY_KEY = L"Software\\Orvek RT-P52 Keyboard";

namespace {

const wchar_t kExitDeviceValue[] = L"ExitDeviceName";
const wchar_t kDevicePlugValue[] = L"DevicePlug";

// A string value cut to the field's capacity; missing or not a string: empty.
// The stored text need not end with a terminator, so the length comes from the size.
void ReadStringValue(HKEY key, const wchar_t* name, wchar_t (&field)[DEVICE_TEXT_LENGTH]) {
    // The field is emptied first, so every early return leaves an empty string.
    field[0] = L'\0';
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return;
    // The first query only fetched the byte size; one extra zeroed character guarantees a
    // terminator even when the stored data lacks one.
    std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
    DWORD got = (DWORD)(text.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key, name, nullptr, &type, (BYTE*)text.data(), &got) != ERROR_SUCCESS) return;
    // wcsnlen stops at the first terminator or at the bytes actually returned; a 300-character
    // value is then cut to 259, leaving index 259 for the terminator.
    size_t length = wcsnlen(text.data(), got / sizeof(wchar_t));
    if (length > DEVICE_TEXT_LENGTH - 1) length = DEVICE_TEXT_LENGTH - 1;
    wmemcpy(field, text.data(), length);
    field[length] = L'\0';
}

void CopyText(wchar_t (&field)[DEVICE_TEXT_LENGTH], const std::wstring& text) {
    size_t length = text.size() < DEVICE_TEXT_LENGTH - 1 ? text.size() : DEVICE_TEXT_LENGTH - 1;
    wmemcpy(field, text.c_str(), length);
    field[length] = L'\0';
}

// %APPDATA%\Ardeen\<key name>\config.ini: the device's own plug state, which
// whatever installed the device keeps up to date.
std::wstring DeviceConfigPath(const wchar_t* keyName) {
    wchar_t appData[MAX_PATH] = {};
    // CSIDL_FLAG_CREATE makes the folder when it is missing; if the call fails, appData stays
    // empty and the path has no root before Ardeen.
    SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, appData);
    std::wstring folder = std::wstring(appData) + L"\\Ardeen";
    return FormatText(L"%s\\%s\\%s", folder.c_str(), keyName, L"config.ini");
}

}  // namespace

CSwitchDevice::CSwitchDevice() { LoadDeviceList(); }

CSwitchDevice::~CSwitchDevice() {
    // The exit device is written before the list is emptied, because its key name is looked up in
    // the list by the current index.
    SaveExitDevice();
    m_lstDevices.RemoveAll();
}

void CSwitchDevice::LoadDeviceList() {
    m_lstDevices.RemoveAll();
    HKEY product = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, PRODUCT_REGISTRY_KEY, 0, KEY_ENUMERATE_SUB_KEYS, &product) != ERROR_SUCCESS)
        return;
    // Enumeration order gives each device its index; the loop ends at the first failed enumeration
    // or empty name, while a subkey that will not open is skipped with no list entry.
    for (DWORD index = 0;; ++index) {
        wchar_t keyName[DEVICE_TEXT_LENGTH] = {};
        DWORD nameLength = DEVICE_TEXT_LENGTH;
        if (RegEnumKeyExW(product, index, keyName, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        if (keyName[0] == L'\0') break;

        std::wstring configPath = DeviceConfigPath(keyName);
        HKEY device = nullptr;
        std::wstring subkey = FormatText(L"%s\\%s", PRODUCT_REGISTRY_KEY, keyName);
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, KEY_READ, &device) != ERROR_SUCCESS) continue;

        PARDEL_DEVICE_INFO info = {};
        CopyText(info.szKeyName, keyName);
        ReadStringValue(device, L"Dll", info.szDll);
        ReadStringValue(device, L"Name", info.szName);
        ReadStringValue(device, L"Path", info.szPath);
        ReadStringValue(device, L"DeviceType", info.szDeviceType);
        ReadStringValue(device, L"Software Version", info.szSoftwareVersion);
        // Firmware version and plug state come from the per-user config file, not the registry;
        // the defaults passed here are an empty version and 0, unplugged.
        CIniFile config(configPath);
        CopyText(info.szFWVersion, config.GetString(L"Setting", L"FWVersion", L""));
        info.nPlug = config.GetInt(L"Setting", L"Plug", 0);
        m_lstDevices.AddTail(info);
        RegCloseKey(device);
    }
    RegCloseKey(product);
}

std::wstring CSwitchDevice::ReadExitDeviceName() const {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, PRODUCT_REGISTRY_KEY, 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS)
        return L"";
    wchar_t name[DEVICE_TEXT_LENGTH];
    ReadStringValue(key, kExitDeviceValue, name);
    RegCloseKey(key);
    return name;
}

void CSwitchDevice::SaveExitDevice() const {
    // Opened, never created: without the product key nothing is recorded.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, PRODUCT_REGISTRY_KEY, 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) return;
    std::wstring name = GetDeviceKeyName(m_nCurrent);
    // The byte size includes the terminator: a four-character key name is stored as 10 bytes.
    RegSetValueExW(key, kExitDeviceValue, 0, REG_SZ, (const BYTE*)name.c_str(),
                   (DWORD)((name.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

const PARDEL_DEVICE_INFO* CSwitchDevice::GetDevice(int index) const {
    POSITION position = m_lstDevices.FindIndex(index);
    return position ? &m_lstDevices.GetAt(position) : nullptr;
}

int CSwitchDevice::FindDeviceIndex(const std::wstring& keyName) const {
    int index = 0;
    for (POSITION position = m_lstDevices.GetHeadPosition(); position; ++index)
        if (keyName == m_lstDevices.GetNext(position).szKeyName) return index;
    return -1;
}

int CSwitchDevice::SelectDeviceByName(const std::wstring& keyName) {
    int index = FindDeviceIndex(keyName);
    if (index != -1) m_nCurrent = index;
    return index;
}

std::wstring CSwitchDevice::GetNextPluggedDevice(int start) const {
    // Example: plug states 0,1,0,1 and start 2 skip index 2 and return the key name at index 3; a
    // start past the list returns empty.
    if (start == -1) start = m_nCurrent + 1;
    if (start < 0) start = 0;
    for (int index = start; index < GetCount(); ++index)
        if (GetDevice(index)->nPlug != 0) return GetDevice(index)->szKeyName;
    return L"";
}

std::wstring CSwitchDevice::GetPrevPluggedDevice(int start) const {
    if (start == -1) start = m_nCurrent - 1;
    // Clamping also covers an empty list: start becomes -1 and the loop never runs, as it does
    // when the current index is 0 and start is -1.
    if (start >= GetCount()) start = GetCount() - 1;
    for (int index = start; index >= 0; --index)
        if (GetDevice(index)->nPlug != 0) return GetDevice(index)->szKeyName;
    return L"";
}

int CSwitchDevice::ChooseStartDevice() const {
    int index = FindDeviceIndex(ReadExitDeviceName());
    // An exit name that is missing or not in the list falls back to index 0.
    if (index == -1) index = 0;
    const PARDEL_DEVICE_INFO* device = GetDevice(index);
    // Example: plug states 1,0,0 with index 2 unplugged find nothing after it, so the backward
    // search from 2 gives index 0; an empty list leaves key empty and the result -1.
    if (!device || device->nPlug == 0) {
        std::wstring key = GetNextPluggedDevice(index);
        if (key.empty()) key = GetPrevPluggedDevice(index);
        index = FindDeviceIndex(key);
    }
    return index;
}

std::wstring CSwitchDevice::GetDeviceKeyName(int index) const {
    const PARDEL_DEVICE_INFO* device = GetDevice(index);
    return device ? device->szKeyName : L"";
}

std::wstring CSwitchDevice::GetDevicePath(int index) const {
    const PARDEL_DEVICE_INFO* device = GetDevice(index);
    return device ? device->szPath : L"";
}

DWORD CSwitchDevice::IsDevicePlugged(const std::wstring& keyName) {
    // An empty name would open the product key itself, where Linkward keeps its own value.
    if (keyName.empty()) return 0;
    std::wstring subkey = FormatText(L"%s\\%s", PRODUCT_REGISTRY_KEY, keyName.c_str());
    DWORD value = 0, type = 0, size = sizeof(value);
    HKEY key = nullptr;
    // This reads the per-user DevicePlug DWORD, not the nPlug loaded from config.ini; a value of
    // another type counts as 0.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    if (RegQueryValueExW(key, kDevicePlugValue, nullptr, &type, (BYTE*)&value, &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        value = 0;
    RegCloseKey(key);
    return value;
}
