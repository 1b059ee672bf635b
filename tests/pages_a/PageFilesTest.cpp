// Import and export of profile files through the platform's file dialogs,
// end to end: the dialogs are answered from timer ticks that their own modal
// loops dispatch, as a user would answer them (type a path, press a button).
#include <gtest/gtest.h>
#include <shlobj.h>

#include "ConfigFile.h"
#include "DataFolder.h"
#include "KeyFunctions.h"
#include "MessageBoxAnswer.h"
#include "Messages.h"
#include "PageHost.h"
#include "ProfileFile.h"
#include "StoreHelper.h"
#include "TestSupport.h"

using namespace pagehost;

namespace {

// What the file dialog looked like when it was answered.
struct SeenDialog {
    bool shown = false;
    bool owned = false;          // owned by the page's frame, which it keeps from input
    bool centred = false;        // over the middle of the page
    std::wstring initialName;    // the file name field before typing
    std::wstring folder;         // the folder it opened in
    int overwriteQuestions = 0;  // "replace?" questions answered with yes
};

struct DialogAnswer {
    std::wstring path;  // empty: cancel
    bool answered = false;
    SeenDialog seen;
};
DialogAnswer g_answer;
HWND g_page = nullptr;

// Within two pixels: the dialog's and the page's centres.
bool CentredOn(HWND window, HWND page) {
    RECT outer{}, inner{};
    GetWindowRect(page, &outer);
    GetWindowRect(window, &inner);
    return abs((outer.left + outer.right) - (inner.left + inner.right)) <= 4 &&
           abs((outer.top + outer.bottom) - (inner.top + inner.bottom)) <= 4;
}

BOOL CALLBACK FindEdit(HWND child, LPARAM found) {
    wchar_t cls[32] = L"";
    GetClassNameW(child, cls, 32);
    if (_wcsicmp(cls, L"Edit") != 0 || !IsWindowVisible(child)) return TRUE;
    *(HWND*)found = child;
    return FALSE;
}

BOOL CALLBACK AnswerDialog(HWND window, LPARAM) {
    wchar_t cls[32] = L"";
    GetClassNameW(window, cls, 32);
    if (wcscmp(cls, L"#32770") != 0 || !IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
    if (HWND yes = GetDlgItem(window, IDYES)) {  // the overwrite question
        ++g_answer.seen.overwriteQuestions;
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), (LPARAM)yes);
        return FALSE;
    }
    HWND nameField = nullptr;
    EnumChildWindows(window, FindEdit, (LPARAM)&nameField);
    if (!nameField || g_answer.answered) return TRUE;

    g_answer.answered = true;
    SeenDialog& seen = g_answer.seen;
    seen.shown = true;
    const HWND frame = GetAncestor(g_page, GA_ROOT);
    seen.owned = GetWindow(window, GW_OWNER) == frame && !IsWindowEnabled(frame);
    seen.centred = CentredOn(window, g_page);
    wchar_t text[MAX_PATH] = L"";
    GetWindowTextW(nameField, text, MAX_PATH);
    seen.initialName = text;
    wchar_t folder[MAX_PATH] = L"";
    SendMessageW(window, CDM_GETFOLDERPATH, MAX_PATH, (LPARAM)folder);
    seen.folder = folder;

    if (g_answer.path.empty()) {
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(window, IDCANCEL));
    } else {
        SetWindowTextW(nameField, g_answer.path.c_str());
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(window, IDOK));
    }
    return FALSE;
}

void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD) { EnumThreadWindows(GetCurrentThreadId(), AnswerDialog, 0); }

// Runs a command of the page that opens a file dialog, answering it with the
// path (empty: cancel) and yes to an overwrite question.
SeenDialog RunWithFileDialog(HWND page, const std::function<void()>& command, const std::wstring& path) {
    g_answer = DialogAnswer();
    g_page = page;
    g_answer.path = path;
    UINT_PTR timer = SetTimer(nullptr, 0, 50, OnTick);
    command();
    KillTimer(nullptr, timer);
    return g_answer.seen;
}

std::wstring Desktop() {
    wchar_t desktop[MAX_PATH] = L"";
    SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop);
    return desktop;
}

std::wstring SlotFile(const wchar_t* name) { return testsupport::DataFolder() + L"Profiles\\" + name + L".profile"; }

std::vector<unsigned char> Bytes(const std::wstring& path) { return testsupport::ReadFileBytes(path); }

// The file holds exactly these bytes (a short message instead of a dump).
::testing::AssertionResult Holds(const std::wstring& path, const std::vector<unsigned char>& expected) {
    if (!testsupport::FileExists(path)) return ::testing::AssertionFailure() << "missing";
    std::vector<unsigned char> actual = Bytes(path);
    if (actual == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.size() << " other bytes instead of " << expected.size();
}
std::vector<unsigned char> Text(const char* text) { return std::vector<unsigned char>(text, text + strlen(text)); }

// A profile file with the given function classes of keys 5 and 7 and the
// given lighting effect and colour.
void WriteProfile(const wchar_t* name, const wchar_t* folder, BYTE key5, BYTE key7, BYTE effect,
                  DWORD colour = 0x123456) {
    static tagPROFILE_DATA data;
    EnsureDataFolder(L"\\Orvek RT-P52 Keyboard\\Profiles\\");
    ResetProfileData(1, data);
    data.ButtonSet[5].bySelFunc = key5;
    data.ButtonSet[7].bySelFunc = key7;
    data.ButtonSet[7].byBtnFun = key7 ? KEYFUNC_MACRO : 0;
    data.Lighting.byLightEffect = effect;
    data.Lighting.byLightColor = colour;
    ASSERT_TRUE(WriteProfileFile(data, name, folder));
}

// Paths compare without regard to case.
void ExpectSameFolder(const std::wstring& seen, const std::wstring& expected) {
    EXPECT_EQ(_wcsicmp(seen.c_str(), expected.c_str()), 0)
        << std::string(seen.begin(), seen.end()) << " is not " << std::string(expected.begin(), expected.end());
}

void PressSettingsItem(SettingLibrary& library, int item) {
    SendMessageW(library.Page(), WM_SETTINGMENU_SELECT, 0, (LPARAM)item << 16);
}

enum FileCommand { IMPORT, EXPORT };

// Starts the import or export from its button or its menu item, answers the
// file dialog and checks how the dialog opened.
SeenDialog RunFileCommand(SettingLibrary& library, FileCommand command, bool throughMenu, const std::wstring& typed) {
    const bool import = command == IMPORT;
    // Far enough from the screen's edges for the dialog to be centred on the page.
    SetWindowPos(library.Frame(), nullptr, 700, 450, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SeenDialog seen = RunWithFileDialog(
        library.Page(),
        [&] {
            if (throughMenu) PressSettingsItem(library, import ? 10001 : 10002);
            else library.Press(import ? kImportRect : kExportRect);
        },
        typed);
    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(seen.owned) << "the page owns both dialogs";
    EXPECT_TRUE(seen.centred);
    EXPECT_EQ(seen.initialName, import ? L"*.profile" : L".profile");
    ExpectSameFolder(seen.folder, Desktop());
    return seen;
}

TEST(ProfileExport, CopiesTheSlotsOwnFileToTheChosenPath) {
    const std::wstring chosen = testsupport::ScratchFolder(L"Exports");
    // Slot 2 carries another name: the page loads Work.profile, the export
    // still copies the slot's own file.
    StartInSlot(2);
    tagPROFILE_ICONINFO renamed = {};
    renamed.ProfileID = 2;
    wcscpy(renamed.ProfileName, L"Work");
    ASSERT_TRUE(WriteProfileInfo(2, renamed));
    WriteProfile(L"Profile 2", nullptr, KEYCLASS_DISABLE, 0, 3);
    WriteProfile(L"Work", nullptr, 0, KEYCLASS_MACRO, 4);
    const std::vector<unsigned char> slotFile = Bytes(SlotFile(L"Profile 2"));
    testsupport::WriteFileBytes(chosen + L"Old.profile", Text("the user's old file"));

    SettingLibrary library;
    ASSERT_TRUE(library.OpenPage(2));
    struct {
        const char* name;
        bool throughMenu;
        std::wstring typed;
        std::wstring written;  // empty: nothing may be written
        int overwriteQuestions;
    } const cases[] = {
        {"a new file gets the extension", false, chosen + L"Copy", chosen + L"Copy.profile", 0},
        {"an existing file is replaced after asking", true, chosen + L"Old.profile", chosen + L"Old.profile", 1},
        {"cancelled", false, L"", L"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SeenDialog seen = RunFileCommand(library, EXPORT, c.throughMenu, c.typed);
        EXPECT_EQ(seen.overwriteQuestions, c.overwriteQuestions);
        if (!c.written.empty()) {
            EXPECT_TRUE(Holds(c.written, slotFile));
        }
    }
    EXPECT_TRUE(Holds(chosen + L"Old.profile", slotFile));
    EXPECT_FALSE(testsupport::FileExists(chosen + L".profile")) << "the cancel wrote nothing";
    EXPECT_TRUE(Holds(SlotFile(L"Profile 2"), slotFile)) << "the source is left as it was";
    EXPECT_TRUE(library.LinkwardMessages().empty());
}

TEST(ProfileExport, WithoutTheSlotsFileTheChosenFileIsLeftAlone) {
    const std::wstring chosen = testsupport::ScratchFolder(L"Exports");
    testsupport::WriteFileBytes(chosen + L"Mine.profile", Text("keep me"));
    SettingLibrary library;
    ASSERT_TRUE(library.OpenPage(3));
    ASSERT_FALSE(testsupport::FileExists(SlotFile(L"Profile 3")));

    // Nothing is copied, and the user is told which file there was not.
    testsupport::MessageBoxAnswer told;
    SeenDialog seen = RunFileCommand(library, EXPORT, false, chosen + L"Mine.profile");
    EXPECT_EQ(seen.overwriteQuestions, 1);
    EXPECT_TRUE(Holds(chosen + L"Mine.profile", Text("keep me")));
    RunFileCommand(library, EXPORT, false, chosen + L"New.profile");
    EXPECT_FALSE(testsupport::FileExists(chosen + L"New.profile"));
    EXPECT_EQ(told.Answered(), 2);
    EXPECT_NE(told.LastText().find(L"Profile 3.profile"), std::wstring::npos);
}

// Another program keeps the data folder's lock (stopped while holding it) when
// the user exports: the user is told that the data folder is busy, and the
// chosen file is left alone. It was told as the chosen file failing with a
// time-out.
TEST(ProfileExport, AnExportWhileTheDataFolderIsBusyIsToldSo) {
    const std::wstring chosen = testsupport::ScratchFolder(L"Exports");
    testsupport::WriteFileBytes(chosen + L"Mine.profile", Text("keep me"));
    WriteProfile(L"Profile 1", nullptr, KEYCLASS_DISABLE, 0, 3);
    SettingLibrary library;
    ASSERT_TRUE(library.OpenPage(1));
    storehelper::LockHolder other;
    ASSERT_TRUE(other.WaitHeld());

    testsupport::MessageBoxAnswer told;
    RunFileCommand(library, EXPORT, false, chosen + L"Mine.profile");
    EXPECT_EQ(told.Answered(), 1);
    const std::wstring text = told.LastText();
    EXPECT_NE(text.find(L"busy"), std::wstring::npos) << testing::PrintToString(text);
    EXPECT_NE(text.find(testsupport::DataFolder()), std::wstring::npos);
    EXPECT_EQ(text.find(L"Mine.profile"), std::wstring::npos) << "the chosen file is not at fault";
    EXPECT_TRUE(Holds(chosen + L"Mine.profile", Text("keep me")));
}

// Each case imports into slot 1, whose own file disables nothing and gives
// key 7 a macro, then applies: the slot's file shows what became current.
TEST(ProfileImport, ChosenProfileBecomesCurrentAndReachesTheSlotOnlyWithApply) {
    const std::wstring chosen = testsupport::ScratchFolder(L"Imports");
    const DWORD kOutOfRange = 0x1000000;
    WriteProfile(L"Shared", chosen.c_str(), KEYCLASS_DISABLE, 0, 30, kOutOfRange);
    WriteProfile(L"Notes", chosen.c_str(), KEYCLASS_DISABLE, 0, 2);
    testsupport::WriteFileBytes(chosen + L"Notes.txt", Text("not a profile"));
    testsupport::WriteFileBytes(chosen + L"Lonely.txt", Text("no profile of this title"));
    testsupport::WriteFileBytes(chosen + L"Broken.profile", Text("<root><ButtonSet><Button_5>"));
    const std::vector<std::wstring> chosenFiles = {L"Shared.profile", L"Notes.profile", L"Notes.txt", L"Lonely.txt",
                                                   L"Broken.profile"};
    std::vector<std::vector<unsigned char>> chosenBytes;
    for (const std::wstring& file : chosenFiles) chosenBytes.push_back(Bytes(chosen + file));

    struct {
        const char* name;
        bool throughMenu;
        std::wstring typed;  // empty: cancel
        bool imported;
        int effect;  // after the clamp
        DWORD colour;
        const wchar_t* toldFile;  // the file a message names; null: none
    } const cases[] = {
        {"a profile file, lighting repaired", false, chosen + L"Shared.profile", true, 5, 0xFFFFFF, nullptr},
        {"another extension reads the profile of that title", true, chosen + L"Notes.txt", true, 2, 0x123456, nullptr},
        {"no profile of that title", false, chosen + L"Lonely.txt", false, 1, 0x123456, L"Lonely.profile"},
        {"an unparsable file", false, chosen + L"Broken.profile", false, 1, 0x123456, L"Broken.profile"},
        {"cancelled", false, L"", false, 1, 0x123456, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteProfile(L"Profile 1", nullptr, 0, KEYCLASS_MACRO, 1);
        const std::vector<unsigned char> slotFile = Bytes(SlotFile(L"Profile 1"));
        SettingLibrary library;
        ASSERT_TRUE(library.OpenPage(1));
        library.ClearRecords();

        testsupport::MessageBoxAnswer told;
        RunFileCommand(library, IMPORT, c.throughMenu, c.typed);
        // A file that could not be read is told, naming it; nothing else is.
        EXPECT_EQ(told.Answered(), c.toldFile ? 1 : 0);
        if (c.toldFile) EXPECT_NE(told.LastText().find(c.toldFile), std::wstring::npos);

        // The key looks follow at once; nothing is written or sent yet.
        RedrawWindow(library.Page(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        library.PumpPending();
        const RECT key5 = KeyRect(5), key7 = KeyRect(7);
        auto centre = [&](const RECT& r) { return library.PixelAt((r.left + r.right) / 2, (r.top + r.bottom) / 2); };
        const COLORREF want5 = c.imported ? kDisableColour : kNormalColour;
        const COLORREF want7 = c.imported ? kNormalColour : kSetColour;
        // The screen may still show the page of the case before for a moment.
        library.PumpUntil([&] { return centre(key5) == want5 && centre(key7) == want7; });
        EXPECT_EQ(centre(key5), want5);
        EXPECT_EQ(centre(key7), want7);
        EXPECT_TRUE(Holds(SlotFile(L"Profile 1"), slotFile));
        EXPECT_TRUE(library.LinkwardMessages().empty());
        for (size_t k = 0; k < chosenFiles.size(); ++k)
            EXPECT_TRUE(Holds(chosen + chosenFiles[k], chosenBytes[k])) << "the user's file is untouched";

        library.Press(kApplyRect);
        ASSERT_TRUE(library.PumpUntil([&] { return library.LinkwardMessages().size() >= 2; }));
        EXPECT_EQ(library.LinkwardMessages()[1].message, WM_PROFILE_UPLOAD);
        static tagPROFILE_DATA written;
        ResetProfileData(1, written);
        ASSERT_TRUE(ReadProfileFile(L"Profile 1", nullptr, written));
        EXPECT_EQ(written.ButtonSet[5].bySelFunc, c.imported ? KEYCLASS_DISABLE : 0);
        EXPECT_EQ(written.ButtonSet[7].bySelFunc, c.imported ? 0 : KEYCLASS_MACRO);
        EXPECT_EQ(written.Lighting.byLightEffect, c.effect);
        EXPECT_EQ(written.Lighting.byLightColor, c.colour);
    }
}

TEST(ProfileImport, ImportThenCancelLeavesTheDataFolderAlone) {
    const std::wstring chosen = testsupport::ScratchFolder(L"Imports");
    WriteProfile(L"Shared", chosen.c_str(), KEYCLASS_DISABLE, 0, 2);
    WriteProfile(L"Profile 1", nullptr, 0, KEYCLASS_MACRO, 1);
    const std::vector<unsigned char> slotFile = Bytes(SlotFile(L"Profile 1"));
    SettingLibrary library;
    ASSERT_TRUE(library.OpenPage(1));
    const std::vector<unsigned char> config = Bytes(testsupport::DataFolder() + L"config.ini");

    RunFileCommand(library, IMPORT, false, chosen + L"Shared.profile");
    library.Press(kCancelRect);
    ASSERT_TRUE(library.PumpUntil([&] { return !library.FrameMessages(WM_CLOSE).empty(); }));
    library.PumpPending();
    EXPECT_TRUE(Holds(SlotFile(L"Profile 1"), slotFile));
    EXPECT_TRUE(Holds(testsupport::DataFolder() + L"config.ini", config));
    EXPECT_TRUE(library.LinkwardMessages().empty());
}

// The keyboard chooses profile 2 while the import's file dialog is open, and
// the chosen file differs from profile 1 only in its lighting. The import is
// profile 1's: the page asks before it follows the keyboard, and the yes
// keeps it in profile 1's file, which Linkward does not send, as it says.
TEST(ProfileImport, AnImportWhileTheKeyboardSwitchesIsKeptForItsProfile) {
    const std::wstring chosen = testsupport::ScratchFolder(L"Imports");
    WriteProfile(L"Lit", chosen.c_str(), 0, KEYCLASS_MACRO, 9);
    WriteProfile(L"Profile 1", nullptr, 0, KEYCLASS_MACRO, 1);
    SettingLibrary library;
    ASSERT_TRUE(library.OpenPage(1));
    library.ClearRecords();

    // Linkward's notice waits in the queue: the file dialog's loop handles it.
    ASSERT_TRUE(WriteConfigProfile(2));
    PostMessageW(library.Page(), WM_PROFILE_SELECTED, 0, 2);
    testsupport::WarningAnswer yes(VK_RETURN);
    testsupport::MessageBoxAnswer told;
    RunFileCommand(library, IMPORT, false, chosen + L"Lit.profile");
    library.PumpUntil([&] { return yes.Answered() > 0 && yes.LastGone(); });
    library.PumpUntil([&] { return told.Answered() > 0 && told.LastGone(); });
    library.PumpPending();
    EXPECT_EQ(yes.Answered(), 1) << "the import was dropped without a word";
    static tagPROFILE_DATA written;
    ResetProfileData(1, written);
    ASSERT_TRUE(ReadProfileFile(L"Profile 1", nullptr, written));
    EXPECT_EQ(written.Lighting.byLightEffect, 9);
    // Linkward does not send it to the keyboard on profile 2, and the user is told.
    const std::vector<PostedMessage> posted = library.LinkwardMessages();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].message, WM_PROFILE_UPLOAD);
    EXPECT_EQ(posted[1].requestSlot, 1);
    EXPECT_EQ(told.Answered(), 1);
    EXPECT_NE(told.LastText().find(L"another profile"), std::wstring::npos);
    EXPECT_EQ(GetPrivateProfileIntW(L"Setting", L"Profile", -1, (testsupport::DataFolder() + L"config.ini").c_str()),
              2u);
}

// Profile 1 (key 7 plays a macro, effect 11) is held with no sharing while the
// page starts, and the user imports a profile that disables key 5 and leaves
// key 7 at its default, with effect 0: what the page showed for key 7 and the
// effect already. Once the file is free, Apply saves the import whole over
// it: key 7 used to keep the file's macro, the import's default taken for no
// change.
TEST(ProfileImport, AnImportIntoAProfileReadLateGoesOverItWhole) {
    const std::wstring chosen = testsupport::ScratchFolder(L"Imports");
    WriteProfile(L"Plain", chosen.c_str(), KEYCLASS_DISABLE, 0, 0);
    WriteProfile(L"Profile 1", nullptr, 0, KEYCLASS_MACRO, 11);
    StartInSlot(1);
    SettingLibrary library;
    {
        testsupport::HeldFile held(SlotFile(L"Profile 1"), 0);
        ASSERT_TRUE(held.Open());
        testsupport::MessageBoxAnswer told;
        ASSERT_TRUE(library.OpenPage(1));
        ASSERT_TRUE(library.PumpUntil([&] { return told.Answered() == 1 && told.LastGone(); }, 10000));
        RunFileCommand(library, IMPORT, false, chosen + L"Plain.profile");
        EXPECT_EQ(told.Answered(), 1) << "the import was read";
    }
    library.ClearRecords();
    library.Click(kApplyRect);
    ASSERT_TRUE(library.PumpUntil([&] { return library.LinkwardMessages().size() >= 2; }));
    static tagPROFILE_DATA written;
    ResetProfileData(1, written);
    ASSERT_TRUE(ReadProfileFile(L"Profile 1", nullptr, written));
    EXPECT_EQ(written.ButtonSet[5].bySelFunc, KEYCLASS_DISABLE);
    EXPECT_EQ(written.ButtonSet[7].bySelFunc, 0) << "the imported key";
    EXPECT_EQ(written.Lighting.byLightEffect, 0) << "the imported effect";
}

// The chosen file lies in a folder whose path is too long for the platform's
// fixed-size split of a path (256 characters of folder): the import reads it
// all the same. It used to do nothing, and say nothing.
TEST(ProfileImport, AFileInADeepFolderIsImported) {
    // The folder part after the drive 256 characters long, the chosen file's
    // path 259: as long as a path in the file dialog may be.
    std::wstring deep = testsupport::ScratchFolder(L"Deep");
    for (size_t left = 258 - deep.size(); left > 0;) {
        // Each level a name and its backslash.
        const size_t level = left > 82 ? 41 : (left > 41 ? left / 2 : left);
        deep += std::wstring(level - 1, L'd') + L"\\";
        left -= level;
        ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    }
    WriteProfile(L"a", deep.c_str(), KEYCLASS_DISABLE, 0, 2);
    ASSERT_TRUE(testsupport::WriteFileBytes(deep + L"a", Text("chosen")));
    WriteProfile(L"Profile 1", nullptr, 0, KEYCLASS_MACRO, 1);
    SettingLibrary library;
    ASSERT_TRUE(library.OpenPage(1));
    library.ClearRecords();
    testsupport::MessageBoxAnswer told;
    RunFileCommand(library, IMPORT, false, deep + L"a");
    EXPECT_EQ(told.Answered(), 0) << testing::PrintToString(told.LastText());
    library.Click(kApplyRect);
    ASSERT_TRUE(library.PumpUntil([&] { return library.LinkwardMessages().size() >= 2; }));
    static tagPROFILE_DATA written;
    ResetProfileData(1, written);
    ASSERT_TRUE(ReadProfileFile(L"Profile 1", nullptr, written));
    EXPECT_EQ(written.ButtonSet[5].bySelFunc, KEYCLASS_DISABLE) << "the imported profile";
    EXPECT_EQ(written.Lighting.byLightEffect, 2);
}

}  // namespace
