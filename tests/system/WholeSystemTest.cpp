// The whole system as a user gets it, from the staged installation: Linkward
// with the simulated keyboard, Shellward hosting the real settings library,
// walked through each of its windows by the tour program of the run command.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <memory>
#include <set>

#include "ConfigFile.h"
#include "DataFolder.h"
#include "KeyCodes.h"
#include "KeyFunctions.h"
#include "LinkwardSession.h"
#include "MessageBoxAnswer.h"
#include "ProfileFile.h"
#include "ProfileRecords.h"
#include "RealInput.h"
#include "ScreenGrab.h"
#include "SkinLookup.h"
#include "StagedAssets.h"
#include "StringFormat.h"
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
        for (int x = 0; x < picture.width; ++x) colours.insert(row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16);
    }
    picture.colours = colours.size();
    return true;
}

// The settings page: the frame's visible child dialog.
HWND ShownPage(HWND frame) {
    for (HWND child = FindWindowExW(frame, nullptr, L"#32770", nullptr); child;
         child = FindWindowExW(frame, child, L"#32770", nullptr))
        if (IsWindowVisible(child)) return child;
    return nullptr;
}

// Linkward on the simulated keyboard and Shellward showing its frame.
struct RunningSystem {
    // attached: the keyboard's five collections are there from Linkward's first open.
    explicit RunningSystem(bool attached = true) : linkward(L"system", SessionOptions{attached}) {}
    Installation installation;
    LinkwardSession linkward;
    std::unique_ptr<testsupport::ChildProcess> shellward;
    HWND frame = nullptr;
    HWND page = nullptr;
    bool Start() { return installation.Ok() && linkward.Start() && StartShellward(); }
    // Shellward again, once the last one has ended.
    bool StartShellward() {
        shellward = std::make_unique<testsupport::ChildProcess>();
        frame = nullptr;
        return shellward->Start(testsupport::StageShellwardDir() + L"Shellward.exe") &&
               testsupport::WaitFor([&] { return (frame = FindWindowW(nullptr, kFrameTitle)) != nullptr; },
                                    testsupport::kProgramStartMs);
    }
    // Started, with the settings page shown in front.
    bool StartOnPage() { return Start() && PageShown(); }
    // Started with two of the keyboard's collections attached after Linkward's
    // start, so that attaching another keeps Linkward busy.
    bool StartWithTwoCollections() { return Start() && linkward.Attach({2, 3}) && PageShown(); }
    bool PageShown() {
        if (!testsupport::WaitFor([&] { return (page = ShownPage(frame)) != nullptr; }, testsupport::kProgramStartMs))
            return false;
        SetForegroundWindow(frame);
        return true;
    }
    // Closes Shellward from its frame, then Linkward.
    bool Close() {
        PostMessageW(frame, WM_CLOSE, 0, 0);
        return shellward->Wait(testsupport::kProgramStartMs) == 0 && linkward.Close();
    }
};

using assets::LayoutRect;

// The staged layout documents of the page's buttons and of its keys.
CXmlDoc& PageButtons() { return assets::Document(assets::Place::Device, L"Buttons.xml"); }
CXmlDoc& KeyButtons() { return assets::Document(assets::Place::Device, L"KeyboardButtons.xml"); }

// The place a skin layout document gives, in the middle, on the screen.
POINT LayoutPoint(CXmlDoc& doc, const wchar_t* section, const wchar_t* key, HWND window) {
    const RECT place = LayoutRect(doc, section, key);
    return testsupport::OnScreen(window, (place.left + place.right) / 2, (place.top + place.bottom) / 2);
}

// What the screen shows over a client rectangle of the window, pixel by pixel.
std::vector<DWORD> ScreenPixels(HWND window, const RECT& client) {
    const POINT origin = testsupport::OnScreen(window, client.left, client.top);
    const RECT area = {origin.x, origin.y, origin.x + client.right - client.left,
                       origin.y + client.bottom - client.top};
    const DWORD* bits = nullptr;
    BITMAPINFOHEADER header = {};
    HBITMAP dib = GrabScreen(area, 32, (void**)&bits, &header);
    std::vector<DWORD> pixels;
    if (dib) pixels.assign(bits, bits + (size_t)header.biWidth * header.biHeight);
    if (dib) DeleteObject(dib);
    return pixels;
}

// The pixels once two looks in a row agree and they are no flat colour: the
// window has finished painting there.
std::vector<DWORD> PaintedPixels(HWND window, const RECT& client) {
    std::vector<DWORD> last = ScreenPixels(window, client), now;
    testsupport::WaitFor(
        [&] {
            now = ScreenPixels(window, client);
            const bool steady = now == last && std::set<DWORD>(now.begin(), now.end()).size() > 2;
            last = now;
            return steady;
        },
        20000, 200);
    return now;
}

// The lighting panel's brightness dragged to its left end with the real
// pointer, once the panel has painted (input that waits in the queue behind
// the panel's first paint reaches it, under Wine, without its button held);
// false unless the slider then shows another position.
bool DragBrightnessToNone(HWND lighting) {
    const RECT slider = LayoutRect(PageButtons(), L"LIGHTING", L"SLIDER_BRIGHT");
    const int middle = (slider.top + slider.bottom) / 2;
    const std::vector<DWORD> before = PaintedPixels(lighting, slider);
    return testsupport::MovePointer(testsupport::OnScreen(lighting, (slider.left + slider.right) / 2, middle)) &&
           testsupport::RealInput()
               .LeftDown()
               .MoveTo(lighting, slider.left + 20, middle)
               .MoveTo(lighting, slider.left - 40, middle)
               .LeftUp()
               .Send() &&
           testsupport::WaitFor([&] { return ScreenPixels(lighting, slider) != before; }, 20000);
}

// Whether a click at the point reaches an enabled button of the page (the
// page locks the keys in PC mode only; a disabled button leaves the click to
// the page).
bool PageButtonEnabled(HWND page, POINT screen) {
    const HWND button = WindowFromPoint(screen);
    return button && GetParent(button) == page && IsWindowEnabled(button);
}

// The page's shown button at the point, enabled or not; null when there is none.
HWND PageButtonAt(HWND page, POINT screen) {
    POINT client = screen;
    ScreenToClient(page, &client);
    const HWND child = ChildWindowFromPointEx(page, client, CWP_SKIPINVISIBLE);
    return child != page ? child : nullptr;
}

// Where the warning dialog paints its question.
const RECT kQuestionText = {150, 140, 586, 172};

// The key assignment dialog once it shows in its place beside the page (the
// page shows it first and then moves it there); null when it does not.
HWND PlacedKeyDialog(HWND page) {
    HWND dialog = nullptr;
    testsupport::WaitFor(
        [&] {
            dialog = FindWindowW(nullptr, L"Orvek RT-P52 Keyboard_SingleKey_Dlg");
            RECT placed = {}, pageRect = {};
            GetWindowRect(dialog, &placed);
            GetWindowRect(page, &pageRect);
            return dialog && IsWindowVisible(dialog) && placed.left == pageRect.left + 270 &&
                   placed.top == pageRect.top + 39;
        },
        20000);
    return dialog && IsWindowVisible(dialog) ? dialog : nullptr;
}

// Profile 1 chosen on the page (the default profile's PC mode locks the
// keys), then the key at the point clicked: its assignment dialog once it
// shows beside the page, null when either did not happen.
// Profile 1 clicked on the page; false unless the key at the point is
// unlocked and config.ini records profile 1.
bool ChooseProfile1(HWND page, POINT key) {
    return testsupport::ClickAt(LayoutPoint(PageButtons(), L"MAIN", L"BUTTON_PROFILE_1", page)) &&
           testsupport::WaitFor([&] { return PageButtonEnabled(page, key) && ConfigInt(L"Profile") == 1; }, 20000);
}

HWND OpenKeyOnProfile1(HWND page, POINT key) {
    if (!ChooseProfile1(page, key) || !testsupport::ClickAt(key)) return nullptr;
    return PlacedKeyDialog(page);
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
    for (const wchar_t* name :
         {L"main", L"profile-1", L"key-assignment", L"key-assignment-macro", L"key-assignment-media",
          L"key-assignment-launch", L"macro", L"lighting", L"lighting-effects", L"settings-menu"}) {
        Picture picture;
        ASSERT_TRUE(ReadPicture(pictures + name + L".bmp", picture)) << name;
        EXPECT_EQ(picture.width, frameWidth) << name;
        EXPECT_EQ(picture.height, frameHeight) << name;
        EXPECT_GT(picture.colours, 50u) << name;
    }
    // The warning opens over the frame, so its picture (of both) is the frame's size.
    Picture warning;
    ASSERT_TRUE(ReadPicture(pictures + L"warning-reset.bmp", warning));
    EXPECT_EQ(warning.width, frameWidth);
    EXPECT_EQ(warning.height, frameHeight);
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
    ASSERT_TRUE(system.StartOnPage());
    HWND page = system.page;
    CXmlDoc &buttons = PageButtons(), &keyboard = KeyButtons();

    // Profile 1: the default profile's PC mode locks the keys.
    auto buttonReady = [&](POINT point) {
        return testsupport::WaitFor([&] { return PageButtonEnabled(page, point); }, 20000);
    };
    const POINT profile = LayoutPoint(buttons, L"MAIN", L"BUTTON_PROFILE_1", page);
    const POINT key = LayoutPoint(keyboard, L"KEYBOARD", L"BUTTON_45", page);
    ASSERT_TRUE(buttonReady(profile)) << "the page shows no profile button";
    ASSERT_TRUE(testsupport::ClickAt(profile));
    ASSERT_TRUE(buttonReady(key)) << "the key stays locked";

    ASSERT_TRUE(testsupport::ClickAt(key));
    HWND dialog = PlacedKeyDialog(page);
    ASSERT_NE(dialog, nullptr) << "the key assignment dialog did not open beside the page";
    testsupport::TypeKey(newKey);
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"KEY_ASSIGNMENT", L"BUTTON_OK", dialog)));
    ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindowVisible(dialog); }, 20000));

    const size_t linesBefore = system.linkward.WirebayLog().size();
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_APPLY", page)));
    const int index = KeyMatrixIndex(slot);
    EXPECT_TRUE(
        testsupport::WaitFor([&] { return KeyMapCode(system.linkward.Reports(linesBefore), index) == newCode; }, 60000))
        << "key map position " << index << ": " << KeyMapCode(system.linkward.Reports(linesBefore), index);
    EXPECT_TRUE(system.Close());
}

// The user picks Chinese in the settings menu with the pointer, then presses
// the keyboard's key for profile 2. Linkward tells the page of the new profile
// and keeps the page's language in config.ini, so the next start of Shellward
// shows the Chinese captions.
TEST(WholeSystem, ALanguageChosenOnThePageOutlastsAProfileChosenOnTheKeyboard) {
    const int menuRow = 18;    // rows of the page's settings menu
    const int chineseRow = 3;  // import, export, English, Chinese
    const int chinese = 106;

    RunningSystem system;
    ASSERT_TRUE(system.StartOnPage());
    HWND page = system.page;
    CXmlDoc &buttons = PageButtons(), &keyboard = KeyButtons();
    const RECT okButton = LayoutRect(buttons, L"MAIN", L"BUTTON_OK");
    const RECT profile2Button = LayoutRect(buttons, L"MAIN", L"BUTTON_PROFILE_2");
    const POINT key = LayoutPoint(keyboard, L"KEYBOARD", L"BUTTON_45", page);
    ASSERT_NE(PageButtonAt(page, key), nullptr);
    ASSERT_FALSE(PageButtonEnabled(page, key)) << "a first start is in PC mode";
    testsupport::ParkPointer();
    const std::vector<DWORD> englishOk = PaintedPixels(page, okButton);

    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_SETTING", page)));
    const RECT setting = LayoutRect(buttons, L"MAIN", L"BUTTON_SETTING");
    const POINT row =
        testsupport::OnScreen(page, setting.left + 40, setting.bottom + chineseRow * menuRow + menuRow / 2);
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            const HWND under = WindowFromPoint(row);
            return under && IsWindowVisible(under) && GetAncestor(under, GA_ROOT) != system.frame;
        },
        20000))
        << "the settings menu did not open";
    ASSERT_TRUE(testsupport::ClickAt(row));
    ASSERT_TRUE(testsupport::WaitFor([&] { return ConfigInt(L"Language") == chinese; }, 20000));
    testsupport::ParkPointer();
    ASSERT_TRUE(testsupport::WaitFor([&] { return ScreenPixels(page, okButton) != englishOk; }, 20000))
        << "the captions stayed English";
    const std::vector<DWORD> profile2Unchosen = PaintedPixels(page, profile2Button);

    ASSERT_TRUE(system.linkward.Control("input 2 0D 03 02 00 00 00 00 00"));
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return PageButtonEnabled(page, key) && ScreenPixels(page, profile2Button) != profile2Unchosen; }, 20000))
        << "the page does not show profile 2";
    EXPECT_EQ(ConfigInt(L"Profile"), 2);
    EXPECT_EQ(ConfigInt(L"Language"), chinese) << "Linkward wrote another language back";

    // CANCEL closes Shellward without saving; the next start reads config.ini.
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_CANCEL", page)));
    ASSERT_EQ(system.shellward->Wait(testsupport::kProgramStartMs), 0);
    ASSERT_TRUE(system.StartShellward() && system.PageShown());
    page = system.page;
    testsupport::ParkPointer();
    const POINT restartedKey = LayoutPoint(keyboard, L"KEYBOARD", L"BUTTON_45", page);
    EXPECT_TRUE(testsupport::WaitFor([&] { return PageButtonEnabled(page, restartedKey); }, 20000))
        << "the page came up in PC mode";
    // The page picks its caption font as it starts: the Chinese caption need not
    // match the one drawn after the change, but the English one stays as it was.
    EXPECT_TRUE(PaintedPixels(page, okButton) != englishOk) << "the page came up in English";
    EXPECT_TRUE(system.Close());
}

// Slot 1 is read from a descriptor section config.ini chose for it, named
// "Gaming". The user resets the profile on the page, which names it
// "Profile 1"; a lighting effect chosen on the keyboard afterwards lands in
// the file of that name, and the old name's file keeps its own.
TEST(WholeSystem, ALightingChangeOnTheKeyboardReachesTheProfileUnderThePagesNewName) {
    const int descriptor = 4;
    const BYTE effect = 3;  // the keyboard's report below; slot 1's default is another
    EnsureDataFolder(DATA_FOLDER_RELATIVE);
    WriteProfileCount(descriptor + 1);
    WriteModeProfile(1, descriptor);
    tagPROFILE_ICONINFO gaming = {};
    CopyTextField(gaming.ProfileName, L"Gaming");
    ASSERT_TRUE(WriteProfileInfo(descriptor, gaming));
    auto lightingEffect = [](const wchar_t* name) {
        std::unique_ptr<tagPROFILE_DATA> data(new tagPROFILE_DATA{});
        return ReadProfileFile(name, nullptr, *data) ? (int)data->Lighting.byLightEffect : -1;
    };

    RunningSystem system;
    ASSERT_TRUE(system.StartOnPage());
    HWND page = system.page;
    CXmlDoc &buttons = PageButtons(), &keyboard = KeyButtons();
    const int gamingEffect = lightingEffect(L"Gaming");
    ASSERT_NE(gamingEffect, -1) << "Linkward's first run writes the slot's file under its name";
    ASSERT_NE(gamingEffect, effect);

    const POINT key = LayoutPoint(keyboard, L"KEYBOARD", L"BUTTON_45", page);
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_PROFILE_1", page)));
    ASSERT_TRUE(testsupport::WaitFor([&] { return PageButtonEnabled(page, key); }, 20000)) << "profile 1 not chosen";

    const size_t linesBefore = system.linkward.WirebayLog().size();
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_RESET", page)));
    HWND question = nullptr;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            question = FindWindowW(nullptr, L"W7TQX_Warning");
            return question && IsWindowVisible(question);
        },
        20000))
        << "the reset question did not open";
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"WARN_DLG", L"BUTTON_OK", question)));
    ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindow(question); }, 20000));
    // The reset's upload starts with the keyboard's reset command.
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            for (const WirebayLine& report : system.linkward.Reports(linesBefore))
                if (report.kind == "W" && report.bytes.size() >= 2 && report.bytes[0] == 0x0A &&
                    report.bytes[1] == 0x0F)
                    return true;
            return false;
        },
        30000))
        << "the reset was not uploaded";

    ASSERT_TRUE(system.linkward.Control("input 2 0D 00 01 01 03 00 00 00"));
    EXPECT_TRUE(testsupport::WaitFor([&] { return lightingEffect(L"Profile 1") == effect; }, 20000))
        << "Profiles\\Profile 1.profile holds effect " << lightingEffect(L"Profile 1");
    EXPECT_EQ(lightingEffect(L"Gaming"), gamingEffect);
    EXPECT_TRUE(system.Close());
}

namespace {

// The lighting report of the keyboard log (0A 0A effect brightness speed ...)
// last written from line `from` on; empty when there was none.
std::vector<BYTE> LastLightingReport(const std::vector<WirebayLine>& reports) {
    std::vector<BYTE> last;
    for (const WirebayLine& report : reports)
        if (report.kind == "W" && report.bytes.size() == 8 && report.bytes[0] == 0x0A && report.bytes[1] == 0x0A)
            last = report.bytes;
    return last;
}

std::unique_ptr<tagPROFILE_DATA> SavedProfile(const wchar_t* name) {
    std::unique_ptr<tagPROFILE_DATA> data(new tagPROFILE_DATA{});
    ReadProfileFile(name, nullptr, *data);
    return data;
}

// The window of that title once it shows: top-level, or a child of parent.
HWND ShownWindow(const wchar_t* title, HWND parent = nullptr) {
    HWND window = nullptr;
    testsupport::WaitFor(
        [&] {
            window = parent ? FindWindowExW(parent, nullptr, nullptr, title) : FindWindowW(nullptr, title);
            return window && IsWindowVisible(window);
        },
        20000);
    return window && IsWindowVisible(window) ? window : nullptr;
}

// A message the page told (the warning dialog's one-button look), read and
// answered with Enter as a user would; its text, or empty when none came.
std::wstring AnswerMessageBox(DWORD timeoutMs = 20000) {
    HWND box = nullptr;
    if (!testsupport::WaitFor([&] { return (box = testsupport::FindWarning(false)) != nullptr; }, timeoutMs))
        return std::wstring();
    const std::wstring text = testsupport::WarningText(box);
    for (int press = 0; press < 5 && IsWindow(box); ++press) {
        SetForegroundWindow(box);
        testsupport::TypeKey(VK_RETURN);
        testsupport::WaitFor([&] { return !IsWindow(box); }, 2000);
    }
    return IsWindow(box) ? std::wstring() : text;
}

}  // namespace

namespace {

// Key map headers (0A 04 01 on the command channel) among the reports.
int KeyMapUploads(const std::vector<WirebayLine>& reports) {
    int count = 0;
    for (const WirebayLine& report : reports)
        if (report.kind == "W" && report.bytes.size() == 8 && report.bytes[0] == 0x0A && report.bytes[1] == 0x04)
            ++count;
    return count;
}

}  // namespace

// Key 45 is opened on profile 1; the keyboard switches to profile 2 while the
// dialog is open; B is pressed and OK clicked. The key is profile 1's: the
// page asks to save it before it follows the keyboard, and the yes saves it
// into profile 1's file but sends nothing, as the keyboard is on profile 2,
// which the user is told.
// Profile 1 chosen again, leaving it offers the saved work as what it is, not
// yet on the keyboard (another question than the save's), and the yes sends
// it: the only key map sent since the OK.
TEST(WholeSystem, AKeyAssignedWhileTheKeyboardSwitchesProfileStaysWithItsProfile) {
    const int slot = 44;
    const BYTE newCode = 0x05;  // B
    RunningSystem system;
    ASSERT_TRUE(system.StartOnPage());
    HWND page = system.page;
    CXmlDoc &buttons = PageButtons(), &keyboard = KeyButtons();
    const POINT profile1 = LayoutPoint(buttons, L"MAIN", L"BUTTON_PROFILE_1", page);
    HWND dialog = OpenKeyOnProfile1(page, LayoutPoint(keyboard, L"KEYBOARD", L"BUTTON_45", page));
    ASSERT_NE(dialog, nullptr) << "key 45's dialog did not open beside the page on profile 1";
    ASSERT_TRUE(system.linkward.Control("input 2 0D 03 02 00 00 00 00 00"));
    ASSERT_TRUE(testsupport::WaitFor([&] { return ConfigInt(L"Profile") == 2; }, 20000));
    testsupport::TypeKey('B');
    const size_t linesBefore = system.linkward.WirebayLog().size();
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"KEY_ASSIGNMENT", L"BUTTON_OK", dialog)));

    HWND question = ShownWindow(L"W7TQX_Warning");
    ASSERT_NE(question, nullptr) << "the page followed the keyboard without asking about profile 1's edit";
    const std::vector<DWORD> saveQuestion = PaintedPixels(question, kQuestionText);
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"WARN_DLG", L"BUTTON_OK", question)));
    ASSERT_TRUE(testsupport::WaitFor([&] { return SavedProfile(L"Profile 1")->ButtonSet[slot].byKeyNumber == newCode; },
                                     20000));
    EXPECT_NE(SavedProfile(L"Profile 2")->ButtonSet[slot].byKeyNumber, newCode);
    EXPECT_EQ(ConfigInt(L"Profile"), 2) << "the page's save moved config.ini off the keyboard's profile";
    const std::wstring told = AnswerMessageBox();
    EXPECT_NE(told.find(L"another profile"), std::wstring::npos) << "the save not sent was not told";

    ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindowVisible(question) || !IsWindow(question); }, 20000));
    ASSERT_TRUE(testsupport::ClickAt(profile1));
    ASSERT_TRUE(testsupport::WaitFor([&] { return ConfigInt(L"Profile") == 1; }, 20000));
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_PROFILE_3", page)));
    question = ShownWindow(L"W7TQX_Warning");
    ASSERT_NE(question, nullptr) << "profile 1's saved work was not offered";
    EXPECT_NE(PaintedPixels(question, kQuestionText), saveQuestion) << "offered as an unsaved change";
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"WARN_DLG", L"BUTTON_OK", question)));
    const int index = KeyMatrixIndex(slot);
    EXPECT_TRUE(
        testsupport::WaitFor([&] { return KeyMapCode(system.linkward.Reports(linesBefore), index) == newCode; }, 60000))
        << "the key map sent holds " << KeyMapCode(system.linkward.Reports(linesBefore), index);
    EXPECT_TRUE(testsupport::WaitFor([&] { return ConfigInt(L"Profile") == 3; }, 60000));
    EXPECT_EQ(KeyMapUploads(system.linkward.Reports(linesBefore)), 1) << "profile 1 was sent to the keyboard on 2";
    EXPECT_TRUE(system.Close());
}

// On profile 1 the user gives key 45 the B key and clicks profile 2; the save
// question's yes saves profile 1 and sends it, ahead of the choice of profile
// 2, which then becomes current.
TEST(WholeSystem, TheSaveQuestionsYesOnAProfileButtonSendsTheProfileItLeaves) {
    const int slot = 44;
    const BYTE newCode = 0x05;  // B
    RunningSystem system;
    ASSERT_TRUE(system.StartOnPage());
    HWND page = system.page;
    CXmlDoc &buttons = PageButtons(), &keyboard = KeyButtons();
    HWND dialog = OpenKeyOnProfile1(page, LayoutPoint(keyboard, L"KEYBOARD", L"BUTTON_45", page));
    ASSERT_NE(dialog, nullptr) << "key 45's dialog did not open beside the page on profile 1";
    testsupport::TypeKey('B');
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"KEY_ASSIGNMENT", L"BUTTON_OK", dialog)));
    ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindowVisible(dialog); }, 20000));

    const size_t linesBefore = system.linkward.WirebayLog().size();
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_PROFILE_2", page)));
    HWND question = ShownWindow(L"W7TQX_Warning");
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"WARN_DLG", L"BUTTON_OK", question)));
    const int index = KeyMatrixIndex(slot);
    EXPECT_TRUE(
        testsupport::WaitFor([&] { return KeyMapCode(system.linkward.Reports(linesBefore), index) == newCode; }, 60000))
        << "the yes sent nothing";
    EXPECT_TRUE(testsupport::WaitFor([&] { return ConfigInt(L"Profile") == 2; }, 60000));
    EXPECT_EQ(SavedProfile(L"Profile 1")->ButtonSet[slot].byKeyNumber, newCode);
    EXPECT_TRUE(testsupport::WaitFor([] { return !ReadNotSent(1).Any(); }, 20000)) << "sent whole, yet still offered";
    EXPECT_TRUE(system.Close());
}

// The lighting panel is open on profile 1 and its brightness dragged to the
// left end; the keyboard switches to profile 2. The panel's APPLY keeps the
// brightness in profile 1's file and sends nothing, as the keyboard is on
// profile 2, and the user is told so. Once the panel is closed the page shows profile 2, config.ini and
// Linkward stay on it: a lighting change made on the keyboard lands in profile
// 2's file, and the page's next Apply sends profile 2's lighting.
TEST(WholeSystem, ALightingApplyAfterTheKeyboardSwitchedIsSavedForItsProfileAndNotSent) {
    RunningSystem system;
    ASSERT_TRUE(system.StartOnPage());
    HWND page = system.page;
    CXmlDoc &buttons = PageButtons(), &keyboard = KeyButtons();
    const POINT key = LayoutPoint(keyboard, L"KEYBOARD", L"BUTTON_45", page);
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_PROFILE_1", page)));
    ASSERT_TRUE(testsupport::WaitFor([&] { return PageButtonEnabled(page, key); }, 20000)) << "profile 1 not chosen";
    ASSERT_NE(SavedProfile(L"Profile 1")->Lighting.byLightBright, 0);
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_BACKLIGHT", page)));
    HWND lighting = ShownWindow(L"Orvek RT-P52 Keyboard_Lighting_Dlg", page);
    ASSERT_NE(lighting, nullptr);

    ASSERT_TRUE(DragBrightnessToNone(lighting));
    ASSERT_TRUE(system.linkward.Control("input 2 0D 03 02 00 00 00 00 00"));
    ASSERT_TRUE(testsupport::WaitFor([&] { return ConfigInt(L"Profile") == 2; }, 20000));

    const size_t linesBefore = system.linkward.WirebayLog().size();
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"LIGHTING", L"BUTTON_APPLY", lighting)));
    EXPECT_TRUE(testsupport::WaitFor([&] { return SavedProfile(L"Profile 1")->Lighting.byLightBright == 0; }, 20000))
        << "profile 1's file holds brightness " << (int)SavedProfile(L"Profile 1")->Lighting.byLightBright;
    const std::wstring told = AnswerMessageBox();
    EXPECT_NE(told.find(L"another profile"), std::wstring::npos) << "the APPLY not sent was not told";
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_BACKLIGHT", page)));
    ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindowVisible(lighting); }, 20000));

    ASSERT_TRUE(system.linkward.Control("input 2 0D 00 01 01 03 00 00 00"));
    EXPECT_TRUE(testsupport::WaitFor([&] { return SavedProfile(L"Profile 2")->Lighting.byLightEffect == 3; }, 20000))
        << "Linkward left the keyboard's profile";
    EXPECT_NE(SavedProfile(L"Profile 1")->Lighting.byLightEffect, 3);
    EXPECT_EQ(ConfigInt(L"Profile"), 2);

    const size_t applyLines = system.linkward.WirebayLog().size();
    EXPECT_TRUE(LastLightingReport(system.linkward.Reports(linesBefore)).empty())
        << "profile 1's lighting was sent to the keyboard on profile 2";
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_APPLY", page)));
    std::vector<BYTE> sent;
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return (sent = LastLightingReport(system.linkward.Reports(applyLines))).size() == 8; }, 60000));
    if (sent.size() == 8) {
        EXPECT_EQ(sent[2], 3) << "the page's Apply sent another profile than the keyboard's";
        EXPECT_NE(sent[3], 0);
    }
    EXPECT_TRUE(system.Close());
}

// The keyboard changes the effect while the lighting panel is open: the panel
// shows it, and the next Apply sends it instead of the page's old lighting.
TEST(WholeSystem, ALightingChangeOnTheKeyboardIsWhatTheNextApplySends) {
    const BYTE effect = 3;
    RunningSystem system;
    ASSERT_TRUE(system.StartOnPage());
    HWND page = system.page;
    CXmlDoc& buttons = PageButtons();
    ASSERT_NE(SavedProfile(L"Profile 0")->Lighting.byLightEffect, effect);
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_BACKLIGHT", page)));
    HWND lighting = ShownWindow(L"Orvek RT-P52 Keyboard_Lighting_Dlg", page);
    ASSERT_NE(lighting, nullptr);
    const RECT effectButton = LayoutRect(buttons, L"LIGHTING", L"BUTTON_MENU");
    testsupport::ParkPointer();
    const std::vector<DWORD> oldEffect = PaintedPixels(lighting, effectButton);

    ASSERT_TRUE(system.linkward.Control("input 2 0D 00 01 01 03 00 00 00"));
    ASSERT_TRUE(
        testsupport::WaitFor([&] { return SavedProfile(L"Profile 0")->Lighting.byLightEffect == effect; }, 20000));
    EXPECT_TRUE(testsupport::WaitFor([&] { return ScreenPixels(lighting, effectButton) != oldEffect; }, 20000))
        << "the panel still shows the old effect";

    const size_t linesBefore = system.linkward.WirebayLog().size();
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_APPLY", page)));
    std::vector<BYTE> sent;
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return (sent = LastLightingReport(system.linkward.Reports(linesBefore))).size() == 8; }, 60000));
    if (sent.size() == 8) {
        EXPECT_EQ(sent[2], effect) << "Apply sent the page's old effect";
    }
    EXPECT_EQ(SavedProfile(L"Profile 0")->Lighting.byLightEffect, effect);
    EXPECT_TRUE(system.Close());
}

namespace {

// Every profile but PC mode marked: key 45 types a letter of its own.
void MarkProfiles() {
    EnsureDataFolder(L"\\Orvek RT-P52 Keyboard\\Profiles\\");
    for (int slot = 1; slot < PROFILE_SLOT_COUNT; ++slot)
        ASSERT_TRUE(WriteProfileFile(*MarkedProfile(slot), FormatText(L"Profile %d", slot).c_str(), nullptr));
}

// The reports 0A <second> (command channel) written since line `from`.
int CommandsSent(const LinkwardSession& linkward, size_t from, BYTE second) {
    int count = 0;
    for (const WirebayLine& line : linkward.Reports(from))
        count += line.kind == "W" && line.bytes.size() == 8 && line.bytes[0] == 0x0A && line.bytes[1] == second;
    return count;
}

// The key map code of key 45 in the last key map sent since line `from`.
int SentKey45(const LinkwardSession& linkward, size_t from) {
    return KeyMapCode(linkward.Reports(from), KeyMatrixIndex(kMarkedKey));
}

// Linkward's thread is busy: it does not answer within a moment.
bool LinkwardBusy(const LinkwardSession& linkward) {
    DWORD_PTR answer = 0;
    return SendMessageTimeoutW(linkward.Window(), WM_NULL, 0, 0, SMTO_NORMAL, 50, &answer) == 0;
}

// Another of the keyboard's collections attached: Linkward is busy with it
// for three seconds of its own.
bool KeepLinkwardBusy(LinkwardSession& linkward) {
    return linkward.Control("attach 4") && testsupport::WaitFor([&] { return LinkwardBusy(linkward); }, 5000);
}

// Key 45 of profile 1 given the M key, with real clicks and keys; false when
// its dialog did not come and go.
bool AssignMToKey45OfProfile1(HWND page);

// The system started on its page, key 45 of profile 1 given M, and Apply
// clicked: the log's line count before the click; 0 when a step failed.
size_t ApplyMOnKey45OfProfile1(RunningSystem& system) {
    if (!system.StartOnPage() || !AssignMToKey45OfProfile1(system.page)) return 0;
    const size_t lines = system.linkward.WirebayLog().size();
    return testsupport::ClickAt(LayoutPoint(PageButtons(), L"MAIN", L"BUTTON_APPLY", system.page)) ? lines : 0;
}

// The skinned button under the pointer keeps the mouse captured until a move
// over another window: the OK button of a dialog that hid itself still has it.
// Moved onto the page until Shellward's thread lets it go, as a user's hand
// would, so that the next click is the page's.
bool PointerBackOnThePage(HWND page) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    const DWORD thread = GetWindowThreadProcessId(page, nullptr);
    const POINT centre = testsupport::WindowCentre(page);
    int step = 0;
    return testsupport::WaitFor(
        [&] {
            if (!GetGUIThreadInfo(thread, &info)) return false;
            if (!info.hwndCapture || IsWindowVisible(info.hwndCapture)) return true;
            testsupport::MovePointer(POINT{centre.x + (++step % 2), centre.y});
            return false;
        },
        20000);
}

bool AssignMToKey45OfProfile1(HWND page) {
    HWND dialog = OpenKeyOnProfile1(page, LayoutPoint(KeyButtons(), L"KEYBOARD", L"BUTTON_45", page));
    if (!dialog) return false;
    testsupport::TypeKey('M');
    return testsupport::ClickAt(LayoutPoint(PageButtons(), L"KEY_ASSIGNMENT", L"BUTTON_OK", dialog)) &&
           testsupport::WaitFor([&] { return !IsWindowVisible(dialog); }, 20000) && PointerBackOnThePage(page);
}

const BYTE kM = 0x10;

// The save question's yes to profile 1's edit while the keyboard is on another
// profile: profile 1 is saved with M and not sent, which the user is told, and
// config.ini, Linkward and the page end on the profile clicked, whose key map
// the next Apply sends (lines: the keyboard's log before the yes).
void YesSavesProfile1UnsentAndTheClickWins(RunningSystem& system, HWND question, int clicked, size_t lines) {
    CXmlDoc& buttons = PageButtons();
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"WARN_DLG", L"BUTTON_OK", question)));
    const std::wstring told = AnswerMessageBox();
    EXPECT_NE(told.find(L"another profile"), std::wstring::npos) << "profile 1 not sent, and not told";
    EXPECT_TRUE(testsupport::WaitFor([&] { return ConfigInt(L"Profile") == clicked; }, 20000))
        << "config.ini ends on profile " << ConfigInt(L"Profile");
    EXPECT_EQ(SavedProfile(L"Profile 1")->ButtonSet[kMarkedKey].byKeyNumber, kM);
    EXPECT_EQ(SentKey45(system.linkward, lines), -1) << "profile 1 was sent to a keyboard on another profile";

    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_APPLY", system.page)));
    EXPECT_TRUE(testsupport::WaitFor([&] { return SentKey45(system.linkward, lines) == MarkedCode(clicked); }, 60000))
        << "the Apply sent key 45 as " << SentKey45(system.linkward, lines);
    EXPECT_EQ(ConfigInt(L"Profile"), clicked);
}

}  // namespace

// On profile 1 the user gives key 45 the B key and opens the lighting panel;
// the keyboard switches to profile 2; the user clicks profile 3 and answers
// yes. Profile 1 is saved but not sent, as the keyboard is not on it, which
// the user is told; the click is the latest act: config.ini, Linkward and the
// page end on profile 3, whose key map the next Apply sends.
TEST(WholeSystem, TheUsersLastClickWinsOverAnOlderKeyboardSwitch) {
    ASSERT_NO_FATAL_FAILURE(MarkProfiles());
    RunningSystem system;
    ASSERT_TRUE(system.StartOnPage());
    HWND page = system.page;
    CXmlDoc& buttons = PageButtons();
    ASSERT_TRUE(AssignMToKey45OfProfile1(page));
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_BACKLIGHT", page)));
    HWND lighting = ShownWindow(L"Orvek RT-P52 Keyboard_Lighting_Dlg", page);
    ASSERT_NE(lighting, nullptr);
    ASSERT_TRUE(system.linkward.Control("input 2 0D 03 02 00 00 00 00 00"));
    ASSERT_TRUE(testsupport::WaitFor([&] { return ConfigInt(L"Profile") == 2; }, 20000));

    const size_t linesBefore = system.linkward.WirebayLog().size();
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_PROFILE_3", page)));
    HWND question = ShownWindow(L"W7TQX_Warning");
    ASSERT_NE(question, nullptr) << "profile 1's edit was not asked about";
    ASSERT_NO_FATAL_FAILURE(YesSavesProfile1UnsentAndTheClickWins(system, question, 3, linesBefore));
    EXPECT_TRUE(system.Close());
}

// Linkward is busy (a collection newly attached: three seconds of its own)
// when the keyboard switches to profile 3; a moment later the user clicks
// profile 2 and Apply. The click came later: config.ini and Linkward take
// profile 2, the Apply sends it, and the page stays on it, as a lighting change
// on the keyboard and the next Apply show.
TEST(WholeSystem, AProfileClickedWhileLinkwardIsBusyStaysChosenAndItsApplyIsSent) {
    ASSERT_NO_FATAL_FAILURE(MarkProfiles());
    RunningSystem system(false);
    ASSERT_TRUE(system.StartWithTwoCollections());
    HWND page = system.page;
    CXmlDoc& buttons = PageButtons();
    const POINT key = LayoutPoint(KeyButtons(), L"KEYBOARD", L"BUTTON_45", page);
    ASSERT_TRUE(ChooseProfile1(page, key));

    const size_t linesBefore = system.linkward.WirebayLog().size();
    ASSERT_TRUE(KeepLinkwardBusy(system.linkward));
    ASSERT_TRUE(system.linkward.Control("input 2 0D 03 03 00 00 00 00 00"));
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_PROFILE_2", page)));
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_APPLY", page)));
    EXPECT_TRUE(LinkwardBusy(system.linkward)) << "Linkward was not busy while the user clicked";
    EXPECT_TRUE(testsupport::WaitFor([&] { return SentKey45(system.linkward, linesBefore) == MarkedCode(2); }, 60000))
        << "the Apply of profile 2 sent key 45 as " << SentKey45(system.linkward, linesBefore);
    EXPECT_TRUE(testsupport::WaitFor([] { return ConfigInt(L"Profile") == 2; }, 20000));

    ASSERT_TRUE(system.linkward.Control("input 2 0D 00 01 01 03 00 00 00"));
    EXPECT_TRUE(testsupport::WaitFor([&] { return SavedProfile(L"Profile 2")->Lighting.byLightEffect == 3; }, 20000))
        << "Linkward left profile 2";
    const size_t applyLines = system.linkward.WirebayLog().size();
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_APPLY", page)));
    EXPECT_TRUE(testsupport::WaitFor([&] { return SentKey45(system.linkward, applyLines) == MarkedCode(2); }, 60000))
        << "the page went on to profile " << SentKey45(system.linkward, applyLines) - 4;
    EXPECT_EQ(testsupport::FindWarning(false), nullptr) << "a not-sent was told";
    EXPECT_TRUE(system.Close());
}

// Apply on profile 1 with key 45 given M; Linkward is killed while it sends the
// key map, and started again. The page tells the user that Linkward ended
// before it sent the profile; leaving profile 1 offers it as not yet on the
// keyboard, and the yes sends it whole: config.ini marks it no longer.
TEST(WholeSystem, WorkACrashLeftUnsentIsOfferedOnceLinkwardRunsAgain) {
    RunningSystem system;
    const size_t linesBefore = ApplyMOnKey45OfProfile1(system);
    ASSERT_NE(linesBefore, 0u);
    HWND page = system.page;
    CXmlDoc& buttons = PageButtons();
    ASSERT_TRUE(testsupport::WaitFor([&] { return CommandsSent(system.linkward, linesBefore, 0x04) == 1; }, 60000))
        << "the key map was never begun";
    system.linkward.Kill();
    ASSERT_TRUE(ReadNotSent(1).Any()) << "the upload ended before Linkward was killed";
    ASSERT_TRUE(system.linkward.StartAgain());
    const std::wstring told = AnswerMessageBox(60000);
    EXPECT_NE(told.find(L"Linkward ended"), std::wstring::npos) << "the page waits on for the old Linkward";

    const size_t againLines = system.linkward.WirebayLog().size();
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_PROFILE_2", page)));
    HWND question = ShownWindow(L"W7TQX_Warning");
    ASSERT_NE(question, nullptr) << "profile 1's unsent work was not offered";
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"WARN_DLG", L"BUTTON_OK", question)));
    EXPECT_TRUE(testsupport::WaitFor([&] { return SentKey45(system.linkward, againLines) == kM; }, 60000))
        << "the yes sent key 45 as " << SentKey45(system.linkward, againLines);
    EXPECT_TRUE(testsupport::WaitFor([] { return ConfigInt(L"Profile") == 2; }, 20000));
    EXPECT_TRUE(testsupport::WaitFor([] { return !ReadNotSent(1).Any(); }, 20000)) << "sent whole, yet still marked";
    EXPECT_TRUE(system.Close());
}

// Key 45 of profile 1 given M, Apply, then at once the lighting panel's APPLY:
// both reach the keyboard whole, and nothing stays marked as not sent:
// leaving profile 1 asks nothing.
TEST(WholeSystem, AnApplyAndALightingApplyBothSentLeaveNothingMarked) {
    RunningSystem system;
    const size_t linesBefore = ApplyMOnKey45OfProfile1(system);
    ASSERT_NE(linesBefore, 0u);
    HWND page = system.page;
    CXmlDoc& buttons = PageButtons();
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_BACKLIGHT", page)));
    HWND lighting = ShownWindow(L"Orvek RT-P52 Keyboard_Lighting_Dlg", page);
    ASSERT_NE(lighting, nullptr);
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"LIGHTING", L"BUTTON_APPLY", lighting)));
    EXPECT_TRUE(testsupport::WaitFor([&] { return CommandsSent(system.linkward, linesBefore, 0x0A) == 2; }, 60000))
        << CommandsSent(system.linkward, linesBefore, 0x0A);
    EXPECT_EQ(SentKey45(system.linkward, linesBefore), kM);
    EXPECT_TRUE(testsupport::WaitFor([] { return !ReadNotSent(1).Any(); }, 20000)) << "sent whole, yet still marked";

    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_BACKLIGHT", page)));
    ASSERT_TRUE(testsupport::WaitFor([&] { return !IsWindowVisible(lighting); }, 20000));
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_PROFILE_2", page)));
    EXPECT_TRUE(testsupport::WaitFor([] { return ConfigInt(L"Profile") == 2; }, 20000)) << "a question held it up";
    const HWND question = FindWindowW(nullptr, L"W7TQX_Warning");
    EXPECT_FALSE(question && IsWindowVisible(question)) << "leaving profile 1 asked about work already sent";
    EXPECT_TRUE(system.Close());
}

// Linkward is busy (a collection newly attached: three seconds of its own)
// when the keyboard switches to profile 3; a moment later the user, with key
// 45 of profile 1 given M, clicks profile 2 and is asked to save. Linkward
// tells of the switch only while the question is open, yet the switch came
// before the click: the yes saves profile 1, which is not sent (the keyboard
// has left it) and the user is told, and config.ini, Linkward and the page go
// on to profile 2, whose key map the next Apply sends.
TEST(WholeSystem, AClickAskedAboutWhileLinkwardIsBusyWinsOverTheKeyboardsEarlierSwitch) {
    ASSERT_NO_FATAL_FAILURE(MarkProfiles());
    RunningSystem system(false);
    ASSERT_TRUE(system.StartWithTwoCollections());
    HWND page = system.page;
    CXmlDoc& buttons = PageButtons();
    ASSERT_TRUE(AssignMToKey45OfProfile1(page));

    ASSERT_TRUE(KeepLinkwardBusy(system.linkward));
    ASSERT_TRUE(system.linkward.Control("input 2 0D 03 03 00 00 00 00 00"));
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_PROFILE_2", page)));
    HWND question = ShownWindow(L"W7TQX_Warning");
    ASSERT_NE(question, nullptr) << "profile 1's edit was not asked about";
    EXPECT_TRUE(LinkwardBusy(system.linkward)) << "Linkward was not busy when the user was asked";
    // Linkward takes the keyboard's switch, and tells it, while the question is open.
    ASSERT_TRUE(testsupport::WaitFor([] { return ConfigInt(L"Profile") == 3; }, 20000));
    const size_t linesBefore = system.linkward.WirebayLog().size();
    ASSERT_NO_FATAL_FAILURE(YesSavesProfile1UnsentAndTheClickWins(system, question, 2, linesBefore));
    EXPECT_TRUE(system.Close());
}

// Linkward is busy (a collection newly attached) when the user, on profile 1,
// clicks PC mode, and is killed before it takes the click. The Linkward
// started next reads config.ini, which still names profile 1: that is no new
// choice, and the click is still the user's latest act. The page stays in PC
// mode (its keys locked) and makes the choice again of the new Linkward, which
// records it.
TEST(WholeSystem, AChoiceALinkwardKilledBeforeTakingItIsMadeOfTheNextOne) {
    RunningSystem system(false);
    ASSERT_TRUE(system.StartWithTwoCollections());
    HWND page = system.page;
    CXmlDoc& buttons = PageButtons();
    const POINT key = LayoutPoint(KeyButtons(), L"KEYBOARD", L"BUTTON_45", page);
    ASSERT_TRUE(ChooseProfile1(page, key));

    ASSERT_TRUE(KeepLinkwardBusy(system.linkward));
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_PROFILE_0", page)));
    // The page has switched, and so has made its choice of Linkward.
    ASSERT_TRUE(testsupport::WaitFor([&] { return !PageButtonEnabled(page, key); }, 20000));
    ASSERT_TRUE(LinkwardBusy(system.linkward)) << "Linkward was not busy when the user clicked";
    system.linkward.Kill();
    ASSERT_EQ(ConfigInt(L"Profile"), 1) << "Linkward took the click before it was killed";

    ASSERT_TRUE(system.linkward.StartAgain());
    EXPECT_TRUE(testsupport::WaitFor([] { return ConfigInt(L"Profile") == 0; }, 20000))
        << "config.ini ends on profile " << ConfigInt(L"Profile");
    // Linkward has told the page that it started: the page stays where the user clicked.
    EXPECT_FALSE(PageButtonEnabled(page, key)) << "the page went back to profile 1";
    EXPECT_TRUE(system.Close());
}

namespace {

// Nothing of the page asks or tells for a moment: no question shows.
bool NothingAsked() {
    return !testsupport::WaitFor(
        [] {
            const HWND question = FindWindowW(nullptr, L"W7TQX_Warning");
            const HWND box = FindWindowW(L"#32770", L"Error");
            return (question && IsWindowVisible(question)) || (box && IsWindowVisible(box));
        },
        3000, 100);
}

bool AnyNotSentBut(int kept) {
    for (int slot = 0; slot < PROFILE_SLOT_COUNT; ++slot)
        if (slot != kept && ReadNotSent(slot).Any()) return true;
    return false;
}

bool AnyNotSent() { return AnyNotSentBut(-1); }

// A Linkward built to the documented messages alone (tests/system/
// documented_linkward.cpp), with Shellward beside it.
struct DocumentedSystem {
    Installation installation;
    testsupport::ChildProcess linkward;
    std::unique_ptr<testsupport::ChildProcess> shellward;
    std::wstring log = testsupport::ScratchFolder(L"DocumentedLinkward") + L"posted.log";
    HWND frame = nullptr, page = nullptr;
    bool Start() {
        return installation.Ok() &&
               linkward.Start(testsupport::OwnFolder() + L"documented_linkward.exe", L"\"" + log + L"\"") &&
               testsupport::WaitFor([] { return FindWindowW(nullptr, L"Orvek RT-P52 Keyboard_Hid") != nullptr; },
                                    testsupport::kProgramStartMs) &&
               StartShellward();
    }
    bool StartShellward() {
        shellward = std::make_unique<testsupport::ChildProcess>();
        if (!shellward->Start(testsupport::StageShellwardDir() + L"Shellward.exe")) return false;
        return testsupport::WaitFor(
            [&] {
                frame = FindWindowW(nullptr, kFrameTitle);
                page = frame ? ShownPage(frame) : nullptr;
                return page != nullptr;
            },
            testsupport::kProgramStartMs);
    }
    // The keyboard chose the slot, and this Linkward tells the page with that wParam.
    void KeyboardChose(int slot, WPARAM noticeWParam) {
        PostMessageW(FindWindowW(nullptr, L"Orvek RT-P52 Keyboard_Hid"), WM_APP + 1, slot, noticeWParam);
    }
    // The messages it was posted, "MSG 0x<n> <wParam> <lParam>" a line.
    std::string Posted() const {
        const std::vector<BYTE> bytes = testsupport::ReadFileBytes(log);
        return std::string(bytes.begin(), bytes.end());
    }
    ~DocumentedSystem() {
        if (frame && IsWindow(frame)) PostMessageW(frame, WM_CLOSE, 0, 0);
        if (shellward) shellward->Wait(testsupport::kProgramStartMs);
        PostMessageW(FindWindowW(nullptr, L"Orvek RT-P52 Keyboard_Hid"), WM_CLOSE, 0, 0);
        linkward.Wait(testsupport::kProgramStartMs);
    }
};

}  // namespace

// Beside a Linkward that speaks the documented messages alone, the page works
// as documented: Apply posts the loading bar and the upload, every notice of
// the keyboard's choice is followed (the documented one, wParam 0, and one
// that carries a number there, as the previous release's did), OK closes the
// frame at once, and nothing it posted is later offered as not on the keyboard.
TEST(WholeSystem, ThePageBesideALinkwardThatAnswersNothingWorksAsDocumented) {
    ASSERT_NO_FATAL_FAILURE(MarkProfiles());
    ASSERT_TRUE(WriteConfigProfile(1));
    DocumentedSystem system;
    ASSERT_TRUE(system.Start());
    CXmlDoc& buttons = PageButtons();
    const POINT key = LayoutPoint(KeyButtons(), L"KEYBOARD", L"BUTTON_45", system.page);
    SetForegroundWindow(system.frame);
    ASSERT_TRUE(testsupport::WaitFor([&] { return PageButtonEnabled(system.page, key); }, 20000));

    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_APPLY", system.page)));
    EXPECT_TRUE(testsupport::WaitFor([&] { return system.Posted().find("MSG 0x650 1 0") != std::string::npos; }, 20000))
        << system.Posted();
    EXPECT_NE(system.Posted().find("MSG 0x670 0 0"), std::string::npos) << "no loading bar asked for";
    EXPECT_EQ(system.Posted().find("MSG 0x66C"), std::string::npos) << "posted what it does not know";

    system.KeyboardChose(0, 0);
    EXPECT_TRUE(testsupport::WaitFor([&] { return !PageButtonEnabled(system.page, key); }, 20000))
        << "a notice as documented was not followed";
    system.KeyboardChose(1, 0x2A);
    EXPECT_TRUE(testsupport::WaitFor([&] { return PageButtonEnabled(system.page, key); }, 20000))
        << "a numbered notice was not followed";

    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_OK", system.page)));
    EXPECT_EQ(system.shellward->Wait(5000), 0) << "OK did not close the frame";
    EXPECT_FALSE(AnyNotSent()) << "work posted stays marked as not on the keyboard";
    ASSERT_TRUE(system.StartShellward());
    EXPECT_TRUE(NothingAsked()) << "the next page asked or told about work that was posted";

    // CLOSE after an edit asks, and its yes saves, posts and closes the frame.
    SetForegroundWindow(system.frame);
    ASSERT_TRUE(AssignMToKey45OfProfile1(system.page));
    const size_t posted = system.Posted().size();
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_CLOSE", system.page)));
    HWND question = ShownWindow(L"W7TQX_Warning");
    ASSERT_NE(question, nullptr) << "CLOSE did not ask about the edit";
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"WARN_DLG", L"BUTTON_OK", question)));
    EXPECT_EQ(system.shellward->Wait(5000), 0) << "CLOSE did not close the frame";
    EXPECT_EQ(SavedProfile(L"Profile 1")->ButtonSet[kMarkedKey].byKeyNumber, kM);
    EXPECT_NE(system.Posted().find("MSG 0x650 1 0", posted), std::string::npos) << system.Posted();
    EXPECT_FALSE(AnyNotSent()) << "work posted stays marked as not on the keyboard";
}

// OK on profile 1 with per-key colours (137 colour reports, seconds of
// upload) after an edit: the frame closes at once, so that nothing the user
// does is left to a page that closes later; the upload goes on and reaches the
// keyboard whole, nothing stays marked, and the next page asks nothing.
TEST(WholeSystem, OkClosesTheFrameAtOnceWhileItsLongUploadGoesOn) {
    ASSERT_NO_FATAL_FAILURE(MarkProfiles());
    std::unique_ptr<tagPROFILE_DATA> colours = MarkedProfile(1);
    colours->Lighting.byLightEffect = 19;
    ASSERT_TRUE(WriteProfileFile(*colours, L"Profile 1", nullptr));
    RunningSystem system;
    ASSERT_TRUE(system.StartOnPage());
    ASSERT_TRUE(AssignMToKey45OfProfile1(system.page));
    const size_t linesBefore = system.linkward.WirebayLog().size();
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(PageButtons(), L"MAIN", L"BUTTON_OK", system.page)));
    ASSERT_EQ(system.shellward->Wait(5000), 0) << "OK did not close the frame at once";
    const size_t linesAtClose = system.linkward.WirebayLog().size();
    EXPECT_TRUE(testsupport::WaitFor([&] { return SentKey45(system.linkward, linesBefore) == kM; }, 60000));
    EXPECT_TRUE(testsupport::WaitFor([] { return !ReadNotSent(1).Any(); }, 60000)) << "not sent whole";
    EXPECT_GT(system.linkward.WirebayLog().size(), linesAtClose + 100) << "the upload was over when the frame closed";
    ASSERT_TRUE(system.StartShellward());
    ASSERT_TRUE(system.PageShown());
    EXPECT_TRUE(NothingAsked());
    EXPECT_TRUE(system.Close());
}

// Apply on profile 1 with per-key colours (seconds of upload); the keyboard
// switches to profile 2 while the colours go out. The key map had reached it
// whole: the user is told once that all of it but the lighting reached the
// keyboard, and config.ini marks profile 1's lighting alone. Back on profile 1
// and leaving it, the lighting is offered, and the yes sends it whole.
TEST(WholeSystem, AnUploadTheKeyboardsSwitchStopsIsToldOnceAndWhatDidNotReachItOffered) {
    ASSERT_NO_FATAL_FAILURE(MarkProfiles());
    std::unique_ptr<tagPROFILE_DATA> colours = MarkedProfile(1);
    colours->Lighting.byLightEffect = 19;
    ASSERT_TRUE(WriteProfileFile(*colours, L"Profile 1", nullptr));
    RunningSystem system;
    ASSERT_TRUE(system.StartOnPage());
    CXmlDoc& buttons = PageButtons();
    ASSERT_TRUE(AssignMToKey45OfProfile1(system.page));
    const size_t linesBefore = system.linkward.WirebayLog().size();
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_APPLY", system.page)));
    ASSERT_TRUE(testsupport::WaitFor([&] { return CommandsSent(system.linkward, linesBefore, 0x0C) > 10; }, 60000))
        << "the key colours did not go out";
    ASSERT_TRUE(system.linkward.Control("input 2 0D 03 02 00 00 00 00 00"));

    const std::wstring told = AnswerMessageBox();
    EXPECT_NE(told.find(L"another profile"), std::wstring::npos) << "told: " << testing::PrintToString(told);
    EXPECT_NE(told.find(L"but the lighting"), std::wstring::npos) << "told: " << testing::PrintToString(told);
    EXPECT_EQ(SentKey45(system.linkward, linesBefore), kM);
    EXPECT_LT(CommandsSent(system.linkward, linesBefore, 0x0C), 137) << "the colours went on after the switch";
    EXPECT_TRUE(testsupport::WaitFor([] { return ConfigInt(L"Profile") == 2; }, 20000));
    const NotSentWork marked = ReadNotSent(1);
    EXPECT_NE(marked.lighting, 0) << "the lighting that did not reach the keyboard is not marked";
    EXPECT_EQ(marked.keys, 0) << "the key map that reached the keyboard is marked";
    EXPECT_FALSE(AnyNotSentBut(1));
    EXPECT_TRUE(NothingAsked()) << "the stopped upload was told twice";

    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_PROFILE_1", system.page)));
    ASSERT_TRUE(testsupport::WaitFor([] { return ConfigInt(L"Profile") == 1; }, 20000));
    const size_t linesAtOffer = system.linkward.WirebayLog().size();
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_PROFILE_3", system.page)));
    HWND question = ShownWindow(L"W7TQX_Warning");
    ASSERT_NE(question, nullptr) << "profile 1's lighting was not offered";
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"WARN_DLG", L"BUTTON_OK", question)));
    EXPECT_TRUE(testsupport::WaitFor([&] { return CommandsSent(system.linkward, linesAtOffer, 0x0C) >= 137; }, 60000))
        << "the yes did not send the key colours whole";
    EXPECT_TRUE(testsupport::WaitFor([] { return !ReadNotSent(1).Any(); }, 60000)) << "sent whole, yet still marked";
    EXPECT_TRUE(testsupport::WaitFor([] { return ConfigInt(L"Profile") == 3; }, 20000));
    EXPECT_TRUE(system.Close());
}

// config.ini, which records profile 2, is held by another program while
// Shellward opens, with Linkward not running: the page says so and shows the
// defaults, and takes them for nobody's choice. Once the holder lets go, the
// page shows profile 2; Apply saves profile 2 (not sent, which it tells) and
// marks nothing of PC mode.
TEST(WholeSystem, AConfigHeldWhileThePageOpensIsShownOnceItCanBeRead) {
    ASSERT_NO_FATAL_FAILURE(MarkProfiles());
    ASSERT_TRUE(WriteConfigProfile(2));
    Installation installation;
    ASSERT_TRUE(installation.Ok());
    testsupport::ChildProcess shellward;
    HWND frame = nullptr, page = nullptr;
    {
        testsupport::HeldFile held(ConfigFilePath(), 0);
        ASSERT_TRUE(held.Open());
        ASSERT_TRUE(shellward.Start(testsupport::StageShellwardDir() + L"Shellward.exe"));
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return (frame = FindWindowW(nullptr, kFrameTitle)) && (page = ShownPage(frame)); },
            testsupport::kProgramStartMs));
        EXPECT_FALSE(AnswerMessageBox().empty()) << "config.ini's failure was not told";
    }
    const POINT key = LayoutPoint(KeyButtons(), L"KEYBOARD", L"BUTTON_45", page);
    SetForegroundWindow(frame);
    EXPECT_TRUE(testsupport::WaitFor([&] { return PageButtonEnabled(page, key); }, 20000))
        << "the page stays on the defaults once config.ini can be read";
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(PageButtons(), L"MAIN", L"BUTTON_APPLY", page)));
    EXPECT_FALSE(AnswerMessageBox().empty()) << "Linkward not running was not told";
    EXPECT_TRUE(ReadNotSent(2).Any()) << "profile 2 was not saved";
    EXPECT_FALSE(ReadNotSent(0).Any()) << "PC mode was saved";
    EXPECT_EQ(ConfigInt(L"Profile"), 2);
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(shellward.Wait(testsupport::kProgramStartMs), 0);
}

// config.ini held while the page opens, with the keyboard on profile 1: the
// page shows the defaults' PC mode, and the user turns its brightness down in
// the lighting panel. config.ini is let go, and the panel's Apply saves the
// edit over PC mode's file and tells it not sent, as the keyboard is on
// another profile; once the panel is closed the page follows the keyboard.
TEST(WholeSystem, AnEditMadeWhileConfigIsHeldIsKeptOnceItCanBeRead) {
    RunningSystem system;
    ASSERT_TRUE(system.installation.Ok() && system.linkward.Start());
    ASSERT_TRUE(system.linkward.Control("input 2 0D 03 01 00 00 00 00 00"));
    ASSERT_TRUE(testsupport::WaitFor([] { return ConfigInt(L"Profile") == 1; }, 20000));
    ASSERT_NE(SavedProfile(L"Profile 0")->Lighting.byLightBright, 0);
    CXmlDoc& buttons = PageButtons();
    HWND page = nullptr, lighting = nullptr;
    {
        testsupport::HeldFile held(ConfigFilePath(), 0);
        ASSERT_TRUE(held.Open());
        ASSERT_TRUE(system.StartShellward() && system.PageShown());
        page = system.page;
        EXPECT_FALSE(AnswerMessageBox().empty()) << "config.ini's failure was not told";
        SetForegroundWindow(system.frame);
        ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_BACKLIGHT", page)));
        lighting = ShownWindow(L"Orvek RT-P52 Keyboard_Lighting_Dlg", page);
        ASSERT_NE(lighting, nullptr);
        ASSERT_TRUE(DragBrightnessToNone(lighting));
    }
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"LIGHTING", L"BUTTON_APPLY", lighting)));
    EXPECT_TRUE(testsupport::WaitFor([&] { return SavedProfile(L"Profile 0")->Lighting.byLightBright == 0; }, 20000))
        << "the edit made while config.ini was held was lost";
    const std::wstring told = AnswerMessageBox();
    EXPECT_NE(told.find(L"another profile"), std::wstring::npos) << "PC mode not sent, and not told: " << told;
    ASSERT_TRUE(testsupport::ClickAt(LayoutPoint(buttons, L"MAIN", L"BUTTON_BACKLIGHT", page)));
    const POINT key = LayoutPoint(KeyButtons(), L"KEYBOARD", L"BUTTON_45", page);
    EXPECT_TRUE(testsupport::WaitFor([&] { return PageButtonEnabled(page, key); }, 20000))
        << "the page did not follow the keyboard to profile 1";
    EXPECT_EQ(ConfigInt(L"Profile"), 1);
    EXPECT_TRUE(system.Close());
}
