// Linkward's pure rules, without starting the program: which path a launch key
// starts, which slot a foreground program selects, and the loading bar's fill.
#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>

#include "CutOffSave.h"
#include "DataFolder.h"
#include "DMarker.h"
#include "LinkedPrograms.h"
#include "ShortcutTarget.h"
#include "TestSupport.h"

// Each case gives the stored path, whether resolving it succeeded, the resolved target and whether
// that target exists. An unresolved path launches as stored, and an existing target launches as it
// is. A missing target under "Program Files (x86)" launches with every " (x86)" removed, so "A
// (x86)\b.exe" becomes "Program Files\A\b.exe".
TEST(LaunchPath, ChoosesTargetStoredPathOrTheFixedFolder) {
    struct Case {
        const wchar_t* stored;
        BOOL resolved;
        const wchar_t* target;
        BOOL exists;
        const wchar_t* launched;
    } cases[] = {
        {L"C:\\Tools\\run.exe", FALSE, L"", FALSE, L"C:\\Tools\\run.exe"},
        {L"C:\\Links\\app.lnk", TRUE, L"C:\\Apps\\app.exe", TRUE, L"C:\\Apps\\app.exe"},
        {L"C:\\Links\\app.lnk", TRUE, L"C:\\Program Files (x86)\\App\\app.exe", FALSE,
         L"C:\\Program Files\\App\\app.exe"},
        {L"C:\\Links\\two.lnk", TRUE, L"C:\\Program Files (x86)\\A (x86)\\b.exe", FALSE,
         L"C:\\Program Files\\A\\b.exe"},
        {L"C:\\Links\\app.lnk", TRUE, L"C:\\Program Files (x86)\\App\\app.exe", TRUE,
         L"C:\\Program Files (x86)\\App\\app.exe"},
        // Resolution that yields nothing falls back to the stored path, never an empty one.
        {L"C:\\Links\\advertised.lnk", TRUE, L"", FALSE, L"C:\\Links\\advertised.lnk"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseLaunchPath(c.stored, c.resolved, c.target, c.exists), c.launched)
            << c.stored << " " << c.target;
}

TEST(LaunchPath, ResolvesShellLinksAndRefusesOtherFiles) {
    // Creating the shell link object through COM needs an initialized apartment on this thread;
    // CoUninitialize at the end pairs with it.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    std::wstring folder = testsupport::ScratchFolder(L"lw-links");
    std::wstring target = folder + L"target.exe";
    // The two bytes only give the target a file to exist as; it is never run.
    ASSERT_TRUE(testsupport::WriteFileBytes(target, {'M', 'Z'}));
    // Builds and saves a shortcut, setting its path only when one is given, so empty.lnk points
    // nowhere. Each interface that was obtained is released, whichever step failed.
    auto save = [&](const std::wstring& link, const wchar_t* path) {
        IShellLinkW* shell = nullptr;
        IPersistFile* file = nullptr;
        bool ok = SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                             (void**)&shell)) &&
                  (!path || SUCCEEDED(shell->SetPath(path))) &&
                  SUCCEEDED(shell->QueryInterface(IID_IPersistFile, (void**)&file)) &&
                  SUCCEEDED(file->Save(link.c_str(), TRUE));
        if (file) file->Release();
        if (shell) shell->Release();
        return ok;
    };
    ASSERT_TRUE(save(folder + L"good.lnk", target.c_str()));
    ASSERT_TRUE(save(folder + L"empty.lnk", nullptr));

    wchar_t resolved[MAX_PATH];
    EXPECT_TRUE(ResolveShortcutTarget((folder + L"good.lnk").c_str(), resolved));
    // Compared without case, since the resolved text may differ in case from the path it was made
    // from.
    EXPECT_EQ(_wcsicmp(resolved, target.c_str()), 0) << resolved;
    EXPECT_FALSE(ResolveShortcutTarget(target.c_str(), resolved)) << "a program is no shortcut";
    // A failed resolution leaves the output buffer empty rather than holding a stale path.
    EXPECT_STREQ(resolved, L"");
    EXPECT_FALSE(ResolveShortcutTarget((folder + L"missing.lnk").c_str(), resolved));

    EXPECT_EQ(_wcsicmp(LaunchPathFor(folder + L"good.lnk").c_str(), target.c_str()), 0);
    EXPECT_EQ(LaunchPathFor(target), target);
    // A shortcut with no target falls back to its own path.
    EXPECT_EQ(LaunchPathFor(folder + L"empty.lnk"), folder + L"empty.lnk");
    CoUninitialize();
}

// The array index is the slot. Names match case-insensitively by file name with extension:
// foo.exe, listed in slots 2 and 3, gives 2. The slot 0 entry quenta.exe gives -1 in either case,
// and "Foo" without its extension matches nothing.
TEST(LinkedPrograms, FirstListedSlotWinsAndTheExemptProgramNeverSwitches) {
    tagLINKEXE_INFO lists[4] = {};
    wcscpy(lists[1].LinkExe[4], L"D:\\Tools\\Editor.exe");
    wcscpy(lists[2].LinkExe[0], L"C:\\Games\\Foo.EXE");
    wcscpy(lists[3].LinkExe[1], L"E:\\Other\\foo.exe");
    wcscpy(lists[3].LinkExe[2], L"E:\\Other\\Editor.exe");
    wcscpy(lists[0].LinkExe[0], L"C:\\x\\quenta.exe");
    struct Case {
        const wchar_t* program;
        int slot;
    } cases[] = {
        {L"foo.exe", 2},     {L"FOO.EXE", 2},     {L"editor.exe", 1}, {L"bar.exe", -1},
        {L"QUENTA.EXE", -1}, {L"quenta.exe", -1}, {L"", -1},          {L"Foo", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(FindLinkedSlot(lists, c.program), c.slot) << c.program;
}

// A profile's program list is read whole under the data folder's lock, as
// config.ini is: one that a cut-off save hides for a moment is put back and
// read. The platform's INI functions found no file there and listed no
// program, so bringing the game to the front chose no profile.
TEST(LinkedPrograms, AListACutOffSaveHidesIsPutBackAndRead) {
    // The list file is written with the platform's INI functions under the Profiles folder that
    // EnsureDataFolder makes, then hidden as a cut-off save would hide it.
    const std::wstring list = EnsureDataFolder(std::wstring(DATA_FOLDER_RELATIVE) + L"Profiles\\") + L"Work.ini";
    ASSERT_TRUE(WritePrivateProfileStringW(L"GROUP", L"LinkExe0", L"C:\\Games\\Game.exe", list.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(L"GROUP", L"LinkExe4", L"D:\\Tools\\Editor.exe", list.c_str()));
    ASSERT_TRUE(testsupport::HideAsCutOffSave(list));
    tagLINKEXE_INFO read;
    ReadLinkExeList(read, L"Work");
    EXPECT_STREQ(read.LinkExe[0], L"C:\\Games\\Game.exe");
    // LinkExe1 was never written, so it reads back empty.
    EXPECT_STREQ(read.LinkExe[1], L"");
    EXPECT_STREQ(read.LinkExe[4], L"D:\\Tools\\Editor.exe");
    // Reading the list also brings the hidden file back to its own name.
    EXPECT_TRUE(testsupport::FileExists(list));
}

// The name is the text after the last backslash, so a path ending in a backslash gives an empty
// name.
TEST(LinkedPrograms, FileNameKeepsNameAndExtensionOnly) {
    struct Case {
        const wchar_t* path;
        const wchar_t* name;
    } cases[] = {
        {L"C:\\Games\\Foo.EXE", L"Foo.EXE"},
        {L"foo.exe", L"foo.exe"},
        {L"\\\\server\\share\\a.b.exe", L"a.b.exe"},
        {L"C:\\Games\\", L""},
        {L"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(FileNameOfPath(c.path), c.name) << c.path;
}

TEST(LoadingBarMarker, FillFollowsThePositionInTheRange) {
    CWnd parent;
    // The marker needs a real parent window to be created as a child.
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"marker parent", WS_POPUP, 0, 0, 600, 200, nullptr, nullptr));
    CDMarker marker;
    RECT bar = {0, 0, 600, 200};
    ASSERT_TRUE(marker.Create(bar, L"", &parent, 0));
    marker.SetRange(0, 100);
    struct Case {
        int position;
        int fill;
    } cases[] = {{0, 0}, {50, 300}, {33, 198}, {100, 600}};
    for (const Case& c : cases) {
        marker.SetPos(c.position);
        EXPECT_EQ(marker.FillWidth(), c.fill) << c.position;
    }
    // A drag moves the fill; the next progress step overrides it.
    marker.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    // Releasing the button at x = 150 on the 600-pixel bar sets the position to 150 / 600 × 100 =
    // 25.
    marker.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(150, 10));
    EXPECT_EQ(marker.GetPos(), 25);
    marker.SetPos(80);
    EXPECT_EQ(marker.FillWidth(), 480);
    // The marker is destroyed before its parent.
    marker.DestroyWindow();
    parent.DestroyWindow();
}
