// The device list read from the installation's registry keys and each
// device's config.ini, the start-up choice, the plugged neighbours and the
// device remembered in ExitDeviceName.
#include <gtest/gtest.h>

#include "FrameTestSupport.h"
#include "SwitchDevice.h"

using namespace frametest;

namespace {

// Each device has a key name and its plug state as written to its config.ini.
struct Device {
    const wchar_t* key;
    int plug;  // -1: no config.ini at all
};

class InstalledDevices : public ::testing::Test {
protected:
    // Product keys are cleared before and after each test, so registry state never leaks between
    // tests.
    void SetUp() override { ClearProductKeys(); }
    void TearDown() override { ClearProductKeys(); }
    void Install(const std::vector<Device>& devices) {
        for (const Device& device : devices) {
            ASSERT_TRUE(AddDevice(device.key, std::wstring(L"C:\\Devices\\") + device.key));
            if (device.plug >= 0) WritePlugState(device.key, device.plug);
            else RemovePlugState(device.key);
        }
    }
};

struct ChoiceCase {
    const char* name;
    std::vector<Device> devices;
    const wchar_t* exitDevice;  // null: no ExitDeviceName value
    const wchar_t* chosen;      // empty: none can be chosen
};

// Here "upward" means later in the list. In the second case, C (index 2) is unplugged and D (index
// 3) is plugged, so D wins. In the third, nothing after C is plugged, so the search goes back to
// B.
const ChoiceCase kChoices[] = {
    {"the remembered plugged device wins over others", {{L"A", 1}, {L"B", 1}, {L"C", 1}}, L"B", L"B"},
    {"an unplugged remembered device: the search goes upward first",
     {{L"A", 1}, {L"B", 0}, {L"C", 0}, {L"D", 1}},
     L"C",
     L"D"},
    {"then downward", {{L"A", 0}, {L"B", 1}, {L"C", 0}, {L"D", 0}}, L"C", L"B"},
    {"no remembered device: from the first", {{L"A", 0}, {L"B", 0}, {L"C", 1}}, nullptr, L"C"},
    {"a remembered name that is not listed: from the first", {{L"A", 1}, {L"B", 1}}, L"Gone", L"A"},
    {"names match case-sensitively", {{L"A", 1}, {L"Kbd", 1}}, L"KBD", L"A"},
    {"a device without config.ini is never plugged", {{L"A", -1}, {L"B", 1}}, L"A", L"B"},
    {"nothing plugged", {{L"A", 0}, {L"B", -1}}, L"A", L""},
    {"nothing installed", {}, L"A", L""},
};

}  // namespace

TEST_F(InstalledDevices, StartUpChoice) {
    for (const ChoiceCase& c : kChoices) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so the keys are cleared per case.
        ClearProductKeys();
        Install(c.devices);
        if (c.exitDevice) {
            // ExitDeviceName is written under the user key, which must exist first.
            ASSERT_TRUE(CreateUserKey());
            SetExitDeviceName(c.exitDevice);
        }
        CSwitchDevice list;
        // When nothing can be chosen, the chosen index maps to an empty key name.
        EXPECT_EQ(list.GetDeviceKeyName(list.ChooseStartDevice()), c.chosen);
    }
}

TEST_F(InstalledDevices, ReadsEveryValueInRegistryOrderAndKeepsTheCurrentIndex) {
    Install({{L"A", 1}, {L"B", 0}});
    // A 200-character Path value is expected back whole, not cut.
    std::wstring longPath(200, L'p');
    ASSERT_TRUE(SetDeviceValue(L"B", L"Path", longPath));
    CSwitchDevice list;
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetDevicePath(1), longPath);
    EXPECT_EQ(list.SelectDeviceByName(L"B"), 1);

    // A reread keeps the index as a number, even when it now names another device.
    ClearProductKeys();
    Install({{L"Z", 1}, {L"Y", 1}, {L"X", 1}});
    list.LoadDeviceList();
    EXPECT_EQ(list.GetCount(), 3);
    // After a reread the current index stays 1, now naming Y instead of B.
    EXPECT_EQ(list.GetCurrentIndex(), 1);
    EXPECT_EQ(list.GetDeviceKeyName(list.GetCurrentIndex()), L"Y");
}

TEST_F(InstalledDevices, OverlongValuesAreCutToTheField) {
    Install({{L"A", 1}});
    ASSERT_TRUE(SetDeviceValue(L"A", L"Path", std::wstring(400, L'q')));
    CSwitchDevice list;
    // A 400-character value is cut to DEVICE_TEXT_LENGTH - 1 characters.
    EXPECT_EQ(list.GetDevicePath(0), std::wstring(DEVICE_TEXT_LENGTH - 1, L'q'));
}

TEST_F(InstalledDevices, PluggedNeighboursOfTheCurrentDevice) {
    // Only A, C and E are plugged, so B and D can only be neighbours' starting points, never
    // answers.
    Install({{L"A", 1}, {L"B", 0}, {L"C", 1}, {L"D", 0}, {L"E", 1}});
    CSwitchDevice list;
    struct Case {
        const wchar_t* current;
        const wchar_t* previous;
        const wchar_t* next;
    };
    const Case cases[] = {
        {L"A", L"", L"C"},
        {L"B", L"A", L"C"},
        {L"C", L"A", L"E"},
        {L"E", L"C", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.current));
        ASSERT_NE(list.SelectDeviceByName(c.current), -1);
        // With -1 the search starts from the current device and skips it. From B, the previous
        // plugged device is A and the next is C.
        EXPECT_EQ(list.GetPrevPluggedDevice(-1), c.previous);
        EXPECT_EQ(list.GetNextPluggedDevice(-1), c.next);
    }
    // An explicit start is searched itself; an unknown name leaves the current device.
    EXPECT_EQ(list.GetNextPluggedDevice(2), L"C");
    EXPECT_EQ(list.GetPrevPluggedDevice(3), L"C");
    // Lowercase "a" matches no key, so -1 is returned and E stays current.
    EXPECT_EQ(list.SelectDeviceByName(L"a"), -1);
    EXPECT_EQ(list.GetDeviceKeyName(list.GetCurrentIndex()), L"E");
    // Out-of-range indexes, -1 or 5 with five devices, give empty strings.
    EXPECT_EQ(list.GetDeviceKeyName(-1), L"");
    EXPECT_EQ(list.GetDevicePath(5), L"");
}

TEST_F(InstalledDevices, ExitDeviceIsRecordedOnlyWhenTheUserKeyExists) {
    Install({{L"A", 1}, {L"B", 1}});
    {
        CSwitchDevice list;
        list.SelectDeviceByName(L"B");
    }
    // Destroying the list without a user key does not create that key.
    EXPECT_FALSE(UserKeyExists());

    ASSERT_TRUE(CreateUserKey());
    {
        CSwitchDevice list;
        list.SelectDeviceByName(L"B");
    }
    EXPECT_EQ(ReadExitDeviceName(), L"B");
    {
        CSwitchDevice list;
        EXPECT_EQ(list.ReadExitDeviceName(), L"B");
        ClearProductKeys();
        ASSERT_TRUE(CreateUserKey());
        SetExitDeviceName(L"B");
        // The list is reread with no devices, so index 1 names nothing. When the list is
        // destroyed, ExitDeviceName is written as an empty string.
        list.LoadDeviceList();  // the current index is now outside the list
    }
    EXPECT_TRUE(UserKeyExists());
    EXPECT_EQ(ReadExitDeviceName(), L"");
}

TEST_F(InstalledDevices, DevicePlugIsReadUnderTheDevicesOwnUserKey) {
    // A device with no DevicePlug value reads as 0.
    EXPECT_EQ(CSwitchDevice::IsDevicePlugged(L"A"), 0u);
    SetDevicePlug(L"A", 1);
    SetDevicePlug(L"B", 0);
    EXPECT_EQ(CSwitchDevice::IsDevicePlugged(L"A"), 1u);
    EXPECT_EQ(CSwitchDevice::IsDevicePlugged(L"B"), 0u);
    // Linkward's own DevicePlug lies directly under the product key: not a device's.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Orvek RT-P52 Keyboard", 0, KEY_WRITE, &key), ERROR_SUCCESS);
    DWORD one = 1;
    RegSetValueExW(key, L"DevicePlug", 0, REG_DWORD, (const BYTE*)&one, sizeof(one));
    RegCloseKey(key);
    // An empty device name must not pick up the value stored directly under the product key.
    EXPECT_EQ(CSwitchDevice::IsDevicePlugged(L""), 0u);
}
