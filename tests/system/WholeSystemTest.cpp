// The whole system as a user gets it, from the staged installation: Linkward
// with the simulated keyboard, Shellward hosting the real settings library,
// walked through each of its windows by the tour program of the run command.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <set>

#include "KeyCodes.h"
#include "LinkwardSession.h"
#include "RealInput.h"
#include "SkinLookup.h"
#include "TestSupport.h"

using namespace linkward;

namespace {

const wchar_t kFrameTitle[] = L"Orvek RT-P52 Keyboard";
const wchar_t kProduct[] = L"Software\\Orvek RT-P52 Keyboard";

bool SetString(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    return RegSetKeyValueW(root, key.c_str(), name, REG_SZ, value.c_str(),
                           (DWORD)((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// What an installer leaves: the device entry pointing at the staged device
// folder, and the device's plug state.
class Installation {
public:
    Installation() {
        std::wstring device = testsupport::StageDeviceDir();
        device.pop_back();  // no trailing backslash, as an installer writes it
        const std::wstring key = std::wstring(kProduct) + L"\\RT-P52";
        m_ok = SetString(HKEY_LOCAL_MACHINE, key, L"Path", device) &&
               SetString(HKEY_LOCAL_MACHINE, key, L"Name", L"RT-P52") &&
               SetString(HKEY_LOCAL_MACHINE, key, L"Dll", L"Setting.dll");
        DWORD plugged = 1;
        m_ok = m_ok && RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"DevicePlug", REG_DWORD, &plugged,
                                       sizeof plugged) == ERROR_SUCCESS;
        wchar_t appData[MAX_PATH] = {};
        SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData);
        const std::wstring folder = std::wstring(appData) + L"\\Ardeen\\RT-P52\\";
        SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
        m_ok = m_ok && WritePrivateProfileStringW(L"Setting", L"Plug", L"1", (folder + L"config.ini").c_str());
    }
    ~Installation() {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kProduct);
        RegDeleteTreeW(HKEY_CURRENT_USER, kProduct);
    }
    bool Ok() const { return m_ok; }

private:
    bool m_ok = false;
};

struct Picture {
    int width = 0, height = 0;
    size_t colours = 0;  // distinct colours: a failed capture is one flat colour
};

// Reads a 24-bit bottom-up BMP as the tour writes it.
bool ReadPicture(const std::wstring& path, Picture& picture) {
    const std::vector<BYTE> bytes = testsupport::ReadFileBytes(path);
    if (bytes.size() < 54) return false;
    const auto* info = (const BITMAPINFOHEADER*)(bytes.data() + sizeof(BITMAPFILEHEADER));
    if (info->biBitCount != 24) return false;
    picture.width = info->biWidth;
    picture.height = info->biHeight;
    const size_t stride = ((size_t)picture.width * 3 + 3) / 4 * 4;
    const size_t offset = ((const BITMAPFILEHEADER*)bytes.data())->bfOffBits;
    if (bytes.size() < offset + stride * picture.height) return false;
    std::set<DWORD> colours;
    for (int y = 0; y < picture.height; ++y) {
        const BYTE* row = bytes.data() + offset + stride * y;
        for (int x = 0; x < picture.width; ++x)
            colours.insert(row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16);
    }
    picture.colours = colours.size();
    return true;
}

// Linkward on the simulated keyboard and Shellward showing its frame.
struct RunningSystem {
    Installation installation;
    LinkwardSession linkward{L"system", Attached()};
    testsupport::ChildProcess shellward;
    HWND frame = nullptr;

    static SessionOptions Attached() {
        SessionOptions options;
        options.attached = true;
        return options;
    }
    bool Start() {
        return installation.Ok() && linkward.Start() &&
               shellward.Start(testsupport::StageShellwardDir() + L"Shellward.exe") &&
               testsupport::WaitFor([&] { return (frame = FindWindowW(nullptr, kFrameTitle)) != nullptr; }, 30000);
    }
    // Closes Shellward from its frame, then Linkward.
    bool Close() {
        PostMessageW(frame, WM_CLOSE, 0, 0);
        return shellward.Wait(20000) == 0 && linkward.Close();
    }
};

// The place a skin layout document gives, in the middle, on the screen.
POINT LayoutPoint(CXmlDoc& doc, const wchar_t* section, const wchar_t* key, HWND window) {
    tagSKIN_RECT place = {};
    ParseSkinRect(GetXmlValue(doc, section, key).c_str(), place);
    POINT point = {(place.rcPos.left + place.rcPos.right) / 2, (place.rcPos.top + place.rcPos.bottom) / 2};
    ClientToScreen(window, &point);
    return point;
}

// The settings page: the frame's visible child dialog.
HWND ShownPage(HWND frame) {
    for (HWND child = FindWindowExW(frame, nullptr, L"#32770", nullptr); child;
         child = FindWindowExW(frame, child, L"#32770", nullptr))
        if (IsWindowVisible(child)) return child;
    return nullptr;
}

// Device code at matrix position `index` in the key map's data reports
// (0B n and six bytes each); -1 when that report was not written.
int KeyMapCode(const std::vector<WirebayLine>& reports, int index) {
    int code = -1;
    for (const WirebayLine& report : reports) {
        if (report.kind != "W" || report.usage != 3 || report.bytes.size() != 8 || report.bytes[0] != 0x0B) continue;
        if (report.bytes[1] == index / 6 + 1) code = report.bytes[2 + index % 6];
    }
    return code;
}

}  // namespace

TEST(WholeSystem, EveryWindowOpensClosesAndIsPictured) {
    RunningSystem system;
    ASSERT_TRUE(system.Start());
    LinkwardSession& linkward = system.linkward;
    const HWND frame = system.frame;
    const size_t reportsBefore = linkward.Reports(0).size();

    const std::wstring pictures = testsupport::ScratchFolder(L"pictures");
    std::wstring device = testsupport::StageDeviceDir();
    device.pop_back();
    testsupport::ChildProcess tour;
    ASSERT_TRUE(tour.Start(testsupport::OwnFolder() + L"windowtour.exe",
                           L"\"" + device + L"\" \"" + pictures.substr(0, pictures.size() - 1) + L"\""));
    EXPECT_EQ(tour.Wait(120000), 0) << "a window did not open or close (the tour's output names it)";

    // Every window shows in front of the frame, inside its rectangle.
    RECT frameRect = {};
    GetWindowRect(frame, &frameRect);
    const int frameWidth = frameRect.right - frameRect.left, frameHeight = frameRect.bottom - frameRect.top;
    for (const wchar_t* name : {L"main", L"profile-1", L"key-assignment", L"key-assignment-macro",
                                L"key-assignment-media", L"key-assignment-launch", L"macro", L"lighting",
                                L"lighting-effects", L"settings-menu"}) {
        Picture picture;
        ASSERT_TRUE(ReadPicture(pictures + name + L".bmp", picture)) << name;
        EXPECT_EQ(picture.width, frameWidth) << name;
        EXPECT_EQ(picture.height, frameHeight) << name;
        EXPECT_GT(picture.colours, 50u) << name;
    }
    // The warning opens at the screen's corner, so its picture reaches from there to the frame.
    Picture warning;
    ASSERT_TRUE(ReadPicture(pictures + L"warning-reset.bmp", warning));
    EXPECT_EQ(warning.width, frameRect.right);
    EXPECT_EQ(warning.height, frameRect.bottom);
    Picture bar;
    ASSERT_TRUE(ReadPicture(pictures + L"loading-bar.bmp", bar));
    EXPECT_GT(bar.colours, 10u);

    // Choosing Profile 1 and applying it reached the keyboard.
    EXPECT_GT(linkward.Reports(0).size(), reportsBefore);

    EXPECT_TRUE(system.Close());
}

// A user gives a key another key: a click on the key in the picture, the new
// key pressed on the keyboard, OK and Apply, all with the real pointer; the
// keyboard gets the new key's code in its key map.
TEST(WholeSystem, AKeyAssignedWithThePointerAndTheKeyboardReachesTheKeyMap) {
    const int slot = 44;
    const WORD newKey = 'B';
    const BYTE newCode = 0x05;
    ASSERT_NE(newCode, DefaultKeyCode(slot));

    RunningSystem system;
    ASSERT_TRUE(system.Start());
    HWND page = nullptr;
    ASSERT_TRUE(testsupport::WaitFor([&] { return (page = ShownPage(system.frame)) != nullptr; }, 30000));
    const std::wstring device = testsupport::StageDeviceDir();
    CXmlDoc buttons, keyboard;
    ASSERT_TRUE(LoadXmlFile((device + L"Buttons.xml").c_str(), buttons));
    ASSERT_TRUE(LoadXmlFile((device + L"KeyboardButtons.xml").c_str(), keyboard));
    SetForegroundWindow(system.frame);

    // Profile 1: the default profile's PC mode locks the keys.
    auto buttonReady = [&](POINT point) {
        return testsupport::WaitFor([&] {
            const HWND button = WindowFromPoint(point);
            return button && GetParent(button) == page && IsWindowEnabled(button) && IsWindowVisible(button);
        }, 20000);
    };
    const POINT profile = LayoutPoint(buttons, L"MAIN", L"BUTTON_PROFILE_1", page);
    const POINT key = LayoutPoint(keyboard, L"KEYBOARD", L"BUTTON_45", page);
    ASSERT_TRUE(buttonReady(profile)) << "the page shows no profile button";
    ASSERT_TRUE(testsupport::ClickAt(profile));
    ASSERT_TRUE(buttonReady(key)) << "the key stays locked";

    ASSERT_TRUE(testsupport::ClickAt(key));
    // The page shows the dialog first and then places it beside itself.
    HWND dialog = nullptr;
    ASSERT_TRUE(testsupport::WaitFor([&] {
        dialog = FindWindowW(nullptr, L"Orvek RT-P52 Keyboard_SingleKey_Dlg");
        RECT placed = {}, pageRect = {};
        GetWindowRect(dialog, &placed);
        GetWindowRect(page, &pageRect);
        return dialog && IsWindowVisible(dialog) && placed.left == pageRect.left + 270 && placed.top == pageRect.top + 39;
    }, 20000)) << "the key assignment dialog did not open beside the page";
    testsupport::TypeKey(newKey);
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"KEY_ASSIGNMENT", L"BUTTON_OK", dialog)));
    ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindowVisible(dialog); }, 20000));

    const size_t linesBefore = system.linkward.WirebayLog().size();
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_APPLY", page)));
    const int index = KeyMatrixIndex(slot);
    EXPECT_TRUE(testsupport::WaitFor([&] {
        return KeyMapCode(system.linkward.Reports(linesBefore), index) == newCode;
    }, 60000)) << "key map position " << index << ": " << KeyMapCode(system.linkward.Reports(linesBefore), index);
    EXPECT_TRUE(system.Close());
}
