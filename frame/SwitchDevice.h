// The installed devices (one registry subkey each, written by the
// installation), their plug state, the current device and the device that was
// in use when the frame last ended.
#pragma once
#include <windows.h>

#include <string>

#include "Collections.h"

// The product key under HKEY_LOCAL_MACHINE (devices) and HKEY_CURRENT_USER
// (ExitDeviceName and each device's DevicePlug).
extern const wchar_t* const PRODUCT_REGISTRY_KEY;  // "Software\Orvek RT-P52 Keyboard"

const int DEVICE_TEXT_LENGTH = 260;  // each text keeps at most 259 characters

struct PARDEL_DEVICE_INFO {
    wchar_t szKeyName[DEVICE_TEXT_LENGTH];  // registry subkey name: the device everywhere
    wchar_t szDll[DEVICE_TEXT_LENGTH];
    wchar_t szPath[DEVICE_TEXT_LENGTH];  // folder holding the device's Setting.dll
    wchar_t szName[DEVICE_TEXT_LENGTH];
    int nPlug;  // from the device's config.ini; non-zero: plugged
    wchar_t szDeviceType[DEVICE_TEXT_LENGTH];
    wchar_t szSoftwareVersion[DEVICE_TEXT_LENGTH];
    wchar_t szFWVersion[DEVICE_TEXT_LENGTH];  // from the device's config.ini
};

class CSwitchDevice {
public:
    // Reads the list.
    CSwitchDevice();
    // Records ExitDeviceName, then empties the list.
    virtual ~CSwitchDevice();
    CSwitchDevice(const CSwitchDevice&) = delete;
    CSwitchDevice& operator=(const CSwitchDevice&) = delete;

    // Rebuilds the list in registry order; the current index is kept as a number.
    void LoadDeviceList();
    std::wstring ReadExitDeviceName() const;
    // Writes the current device's key name (empty when the index is outside the list).
    void SaveExitDevice() const;

    // Exact, case-sensitive match; -1 when none.
    int FindDeviceIndex(const std::wstring& keyName) const;
    // The index found; when found it becomes current.
    int SelectDeviceByName(const std::wstring& keyName);
    // The first plugged device at start, start + 1, ... (-1: the current index + 1).
    std::wstring GetNextPluggedDevice(int start) const;
    // The first plugged device at start, start - 1, ... 0 (-1: the current index - 1).
    std::wstring GetPrevPluggedDevice(int start) const;
    // The device to use at start-up: ExitDeviceName when it is plugged, else the
    // nearest plugged one after it, else before it; -1 when none is plugged.
    int ChooseStartDevice() const;

    std::wstring GetDeviceKeyName(int index) const;
    std::wstring GetDevicePath(int index) const;
    int GetCount() const { return m_lstDevices.GetCount(); }
    int GetCurrentIndex() const { return m_nCurrent; }

    // The DevicePlug value under HKCU\<product key>\<key name>; 0 when missing.
    static DWORD IsDevicePlugged(const std::wstring& keyName);

private:
    const PARDEL_DEVICE_INFO* GetDevice(int index) const;

    int m_nCurrent = 0;
    CList<PARDEL_DEVICE_INFO> m_lstDevices{10};
};
