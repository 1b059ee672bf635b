// The whole system as a user gets it, from the staged installation: Linkward
// with the simulated keyboard, Shellward hosting the real settings library,
// walked through each of its windows by the tour program of the run command.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <set>

#include "LinkwardSession.h"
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

}  // namespace

TEST(WholeSystem, EveryWindowOpensClosesAndIsPictured) {
    Installation installation;
    ASSERT_TRUE(installation.Ok());
    SessionOptions options;
    options.attached = true;
    LinkwardSession linkward(L"system", options);
    ASSERT_TRUE(linkward.Start());

    testsupport::ChildProcess shellward;
    ASSERT_TRUE(shellward.Start(testsupport::StageShellwardDir() + L"Shellward.exe"));
    HWND frame = nullptr;
    ASSERT_TRUE(testsupport::WaitFor([&] { return (frame = FindWindowW(nullptr, kFrameTitle)) != nullptr; }, 30000));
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

    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(shellward.Wait(20000), 0);
    EXPECT_TRUE(linkward.Close());
}
