// Hosts the settings library as the frame does: a top-level window titled like
// the frame, the library loaded from a scratch folder that holds small fixture
// skins, and stand-ins for Linkward's and the tray program's windows that
// record what they are sent (Linkward's also answers as it would).
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "PageRequests.h"

namespace pagehost {

struct PostedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD request = 0;     // the number of the page's announcement of it; 0 when unannounced
    int requestSlot = -1;  // the slot the announcement named
};

// Fixture layout: a 400 x 300 page; key slot s at KeyRect(s).
RECT KeyRect(int slot);
RECT ProfileRect(int slot);
extern const RECT kApplyRect, kOkRect, kCancelRect, kCloseRect, kMinRect, kSettingRect, kResetRect, kMacroRect,
    kLaunchRect, kBacklightRect, kImportRect, kExportRect;
// In the key assignment dialog: the captured key's field (single-key mode),
// and the media and launch fields (one over the other).
extern const RECT kCapturedKeyFieldRect, kFunctionFieldRect;

// The child window of parent whose rectangle in parent's client coordinates
// is rect, the visible one when there are several; null when none.
HWND ChildAt(HWND parent, const RECT& rect);

// The page's settings menu once it shows (the thread's only visible popup
// dialog); null when none shows.
HWND OpenMenu();

// Solid colours of the fixture's state images (COLORREF).
extern const COLORREF kNormalColour, kOverColour, kDownColour, kDisableColour, kSetColour, kUkNormalColour;

// What the stand-in for Linkward's window does with the page's requests
// besides recording them.
enum LinkwardAnswer {
    // As Linkward with the keyboard on the page's profile: a choice is recorded
    // in config.ini, an upload's work is cleared from config.ini's marks, and
    // each announced request is answered as done.
    LINKWARD_SENDS,
    // As Linkward when the keyboard is elsewhere: every upload answered as not
    // sent, the keyboard being on another profile.
    LINKWARD_SENDS_NOTHING,
    // Records only; nothing is answered or written (a test answers for it).
    LINKWARD_RECORDS_ONLY,
    // As a Linkward built to the documented messages alone: its window says
    // nothing of answers, it answers nothing, and it records a choice in
    // config.ini.
    LINKWARD_DOCUMENTED,
};

class SettingLibrary {
public:
    // Copies the built library into a fresh folder with the fixture skins.
    SettingLibrary();
    ~SettingLibrary();

    std::wstring Folder() const { return m_folder; }
    // Rewrites a fixture document or image beside the library.
    void WriteText(const std::wstring& relativePath, const std::string& utf8);
    void WriteSolidBitmap(const std::wstring& relativePath, int width, int height, COLORREF colour);
    // Sections of the skin and layout documents beyond the page's own.
    void AddSections(const std::string& skins, const std::string& buttons);
    // A layout document's value for a control at rect.
    static std::string LayoutValue(const RECT& rect);

    bool Load();
    // Load, then InitialPageInfo with the page starting in that slot.
    bool OpenPage(int slot);
    int InitialPageInfo() { return m_initial(m_frame); }
    int SetPreAndNextDev(const wchar_t* previous, const wchar_t* next) { return m_setDevices(previous, next); }
    void UnIntialPageInfo() { m_unInitial(); }
    int ProcessFunction(UINT message, WPARAM wParam, LPARAM lParam) { return m_process(message, wParam, lParam); }
    int ProcessParentDef(UINT message, WPARAM wParam, LPARAM lParam) { return m_parentDef(message, wParam, lParam); }
    BOOL DllPreTranslateMessage(MSG* msg) { return m_preTranslate(msg); }

    HWND Frame() const { return m_frame; }
    // The page as Linkward finds it: the child of the frame's title inside the frame.
    HWND Page() const;
    // The page's child control whose rectangle in page coordinates is rect.
    HWND ControlAt(const RECT& rect) const;
    // A real click: the pointer moved onto the control, the button pressed and
    // released through the input queue. The page acts on it while pumped.
    void Click(const RECT& rect);
    // Sends a skinned button's notification to the page (wParam 0 is a click).
    void Press(const RECT& rect, WPARAM notification = 0);

    // Runs the message loop, with the library's pre-translation, until the
    // condition holds or the time runs out.
    bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 3000);
    // Dispatches what is queued now.
    void PumpPending();
    // Pumps until the page's start-up trace (ORVEK_STARTUP_TRACE, which every
    // library hosted here writes) holds the step.
    bool PumpUntilTraced(const char* step, DWORD timeoutMs = 3000);
    // The trace holds the step already.
    bool Traced(const char* step) const;

    void SetLinkwardAnswer(LinkwardAnswer answer);
    // Linkward's window gone, as when Linkward ends.
    void EndLinkward();
    // Every upload from now on ends as outcome (keySlot: the key of an unread
    // macro), nothing of it cleared; OUTCOME_DONE goes back to the answer set.
    void SetUploadOutcome(RequestOutcome outcome, int keySlot = 0);

    // What the stand-in windows and the frame received.
    std::vector<PostedMessage> LinkwardMessages() const;
    std::vector<PostedMessage> FrameMessages(UINT message) const;
    void ClearRecords();

    // The colour of the page as shown at a point of the page's client area.
    COLORREF PixelAt(int x, int y) const;

private:
    std::wstring m_folder;
    HMODULE m_module = nullptr;
    HWND m_frame = nullptr, m_linkward = nullptr, m_tray = nullptr;
    int(__cdecl* m_initial)(HWND) = nullptr;
    int(__cdecl* m_setDevices)(const wchar_t*, const wchar_t*) = nullptr;
    void(__cdecl* m_unInitial)() = nullptr;
    int(__cdecl* m_process)(UINT, WPARAM, LPARAM) = nullptr;
    int(__cdecl* m_parentDef)(UINT, WPARAM, LPARAM) = nullptr;
    BOOL(__cdecl* m_preTranslate)(MSG*) = nullptr;
};

// config.ini of the data folder.
int ConfigInt(const wchar_t* section, const wchar_t* key, int fallback = -1);
// Starts the next page in this slot (config.ini [Setting] Profile).
void StartInSlot(int slot);

}  // namespace pagehost
