#include "PageInfoDlg.h"

#include "DataFolder.h"
#include "Dc.h"
#include "ConfigFile.h"
#include "LibraryFolder.h"
#include "LibraryState.h"
#include "Messages.h"
#include "DialogSkin.h"
#include "SkinLookup.h"
#include "StartupTrace.h"
#include "StringFormat.h"

namespace {

// Linkward finds the page as the child of this title inside the frame of the same title.
const wchar_t kPageTitle[] = L"Orvek RT-P52 Keyboard";

const RECT kLightingTextRect = {55, 260, 255, 278};

// Set by the page's first paint: the sub-dialogs are made in its idle turns
// (a timer message comes only when the queue is empty).
const UINT_PTR kSubDialogTimer = 0x52;

}  // namespace

BEGIN_MESSAGE_MAP(CPageInfoDlg, CDialog)
    ON_MESSAGE(WM_PAINT, &CPageInfoDlg::OnPaint)
    ON_MESSAGE(WM_ERASEBKGND, &CPageInfoDlg::OnEraseBkgnd)
    ON_MESSAGE(WM_LBUTTONDOWN, &CPageInfoDlg::OnLButtonDown)
    ON_MESSAGE(WM_NCLBUTTONDOWN, &CPageInfoDlg::OnNcLButtonDown)
    ON_MESSAGE(WM_PROFILE_SELECTED, &CPageInfoDlg::OnProfileSelected)
    ON_MESSAGE(WM_DEVICE_TOGGLE_CHANGED, &CPageInfoDlg::OnDeviceToggleChanged)
    ON_MESSAGE(WM_LIGHTING_UPLOAD, &CPageInfoDlg::OnLightingUpload)
    ON_MESSAGE(WM_KEY_ASSIGNED, &CPageInfoDlg::OnKeyAssigned)
    ON_MESSAGE(WM_PAGE_ENABLE, &CPageInfoDlg::OnPageEnable)
    ON_MESSAGE(WM_USER_ACTION_ENDED, &CPageInfoDlg::OnUserActionEnded)
    ON_MESSAGE(WM_PROFILE_READ_FAILED, &CPageInfoDlg::OnProfileReadFailed)
    ON_MESSAGE(WM_LIGHT_EFFECT_CHANGED, &CPageInfoDlg::OnLightEffectChanged)
    ON_MESSAGE(WM_LIGHT_DIRECTION_CHANGED, &CPageInfoDlg::OnLightDirectionChanged)
    ON_MESSAGE(WM_LIGHT_BRIGHTNESS_CHANGED, &CPageInfoDlg::OnLightBrightnessChanged)
    ON_MESSAGE(WM_REQUEST_ANSWERED, &CPageInfoDlg::OnRequestAnswered)
    ON_MESSAGE(WM_LINKWARD_STARTED, &CPageInfoDlg::OnLinkwardStarted)
    ON_MESSAGE(WM_SLOT_UNRECORDED, &CPageInfoDlg::OnSlotUnrecorded)
    ON_MESSAGE(WM_KEYBOARD_CHANGE_NOT_KEPT, &CPageInfoDlg::OnKeyboardChangeNotKept)
    ON_MESSAGE(WM_TIMER, &CPageInfoDlg::OnTimer)
    ON_MESSAGE(WM_DESTROY, &CPageInfoDlg::OnDestroy)
END_MESSAGE_MAP()

CPageInfoDlg::CPageInfoDlg() : CDialog(IDD_PAGE_CHILD, nullptr), m_work(*this, m_linkwardLink, m_workRecords) {
    ZeroMemory(&m_Settings, sizeof(m_Settings));
    ZeroMemory(&m_SavedSettings, sizeof(m_SavedSettings));
}

CPageInfoDlg::~CPageInfoDlg() {
    CloseSettingsMenu();  // a menu still open when the host removes the page
    DestroyWindow();
    DropPicturesAhead();  // of sub-dialogs not made yet
    if (m_pBackground) GdipDisposeImage(m_pBackground);
}

const wchar_t* LanguageFileName(int languageCode) {
    switch (languageCode) {
    case 102: return L"\\Skins\\Languages\\GE\\Strings.xml";
    case 103: return L"\\Skins\\Languages\\FR\\Strings.xml";
    case 104: return L"\\Skins\\Languages\\JP\\Strings.xml";
    case 105: return L"\\Skins\\Languages\\KR\\Strings.xml";
    case 106: return L"\\Skins\\Languages\\CS\\Strings.xml";
    case 107: return L"\\Skins\\Languages\\CT\\Strings.xml";
    default: return L"Strings.xml";
    }
}

void CPageInfoDlg::LoadLanguage() {
    std::wstring path = FormatText(L"%s%s", g_szLibraryFolder, LanguageFileName(m_Settings.Language));
    LoadXmlFile(path.c_str(), g_docStrings);
}

BOOL CPageInfoDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(kPageTitle);

    InitSettings(m_Settings);
    // A config.ini another program holds gives no settings: the page shows
    // the defaults, says so, and saves nothing until it has read it.
    m_bConfigUnread = !ReadConfigFile(m_Settings);
    if (m_bConfigUnread) m_dwConfigError = GetLastError();
    ValidateSettings(m_Settings);
    m_SavedSettings = m_Settings;

    LoadLanguage();
    StartupMark("page settings and language");
    BuildSkin();
    SwitchProfile(m_Settings.Profile);
    if (m_bConfigUnread) PostMessage(WM_PROFILE_READ_FAILED);
    m_btnCommand[CMD_APPLY].EnableWindow(TRUE);

    StartTrayProgram();
    if (m_Settings.Profile == 0) EnableKeyButtons(FALSE);
    // config.ini records the current slot; Linkward's answer says which it
    // is. A config.ini that could not be read records none.
    m_work.PageOpened(m_bConfigUnread ? -1 : m_Settings.Profile);
    UpdateWorkTimer();
    StartupMark("page profile and tray");
    return TRUE;
}

void CPageInfoDlg::StoreDevices(const wchar_t* previous, const wchar_t* next) {
    m_strPrevDevice = previous ? previous : L"";
    m_strNextDevice = next ? next : L"";
    if (IsWindow()) RefreshKeyStates();
}

void SetPrevNextDevice(const wchar_t* previous, const wchar_t* next) {
    if (g_pPageInfoDlg) g_pPageInfoDlg->StoreDevices(previous, next);
}

LRESULT CPageInfoDlg::OnPaint(WPARAM, LPARAM) {
    CPaintDC paint(this);
    RECT client;
    GetClientRect(&client);
    CBitmap canvas;
    canvas.CreateCompatibleBitmap(&paint, client.right, client.bottom);
    CDC memory;
    memory.CreateCompatibleDC(&paint);
    memory.SelectObject(&canvas);

    if (m_pBackground) {
        GpGraphics* graphics = nullptr;
        if (GdipCreateFromHDC(memory, &graphics) == Ok) {
            GdipDrawImageRectI(graphics, m_pBackground, 0, 0, client.right, client.bottom);
            GdipDeleteGraphics(graphics);
        }
    }
    DrawPageText(memory);
    paint.BitBlt(0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    // The page shows first; its hidden sub-dialogs are made when nothing else
    // waits. Their pictures decode meanwhile: decoded while the page is
    // built, they slowed it down.
    if (!m_bSubDialogTimerSet) {
        StartupMark("page painted");
        m_bSubDialogTimerSet = true;
        DecodeSubDialogPicturesAhead();
        SetTimer(kSubDialogTimer, USER_TIMER_MINIMUM);
    }
    return 0;
}

LRESULT CPageInfoDlg::OnTimer(WPARAM id, LPARAM) {
    if (id == kWorkTimer) {
        // config.ini is looked at again until it can be read, once each time,
        // so that the window goes on answering while another program holds
        // it; once it can, the page shows the settings it holds.
        if (m_bConfigUnread && !IsUserBusy()) EnsureConfigRead(false, LOOK_ONCE);
        m_work.OnTick();
        return 0;
    }
    if (id != kSubDialogTimer) return Default();
    if (!m_bPageIdleSeen) StartupMark("every control painted, queue empty");
    m_bPageIdleSeen = true;
    ContinueSubDialogs();
    if (AreSubDialogsMade()) KillTimer(kSubDialogTimer);
    return 0;
}

void CPageInfoDlg::DrawPageText(CDC& dc) {
    CFont font;
    font.CreateFont(16, 0, 0, 0, 500, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, L"Arial");
    HGDIOBJ previous = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(0xFFFFFF);
    RECT rect = kLightingTextRect;
    std::wstring text = GetXmlValue(g_docStrings, L"MAIN", L"LIGHTING");
    dc.DrawText(text.c_str(), &rect, DT_LEFT | DT_TOP);
    dc.SelectObject(previous);
}

LRESULT CPageInfoDlg::OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }

LRESULT CPageInfoDlg::OnDestroy(WPARAM, LPARAM) {
    // Answers Linkward posted that the page did not get to yet.
    std::vector<MSG> waiting;
    MSG message;
    while (PeekMessageW(&message, m_hWnd, WM_REQUEST_ANSWERED, WM_REQUEST_ANSWERED, PM_REMOVE))
        waiting.push_back(message);
    m_work.PageEnds(waiting);
    KillTimer(kWorkTimer);
    m_bWorkTimerSet = false;
    return Default();
}

void CPageInfoDlg::PostToFrameDrag(LPARAM point) {
    if (CWnd* frame = GetParent()) frame->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, point);
}

LRESULT CPageInfoDlg::OnLButtonDown(WPARAM, LPARAM lParam) {
    CloseOpenMenus();
    if (!g_bSubDialogOpen) PostToFrameDrag(lParam);
    return Default();
}

LRESULT CPageInfoDlg::OnNcLButtonDown(WPARAM wParam, LPARAM lParam) {
    if (wParam == HTCAPTION) {
        PostToFrameDrag(lParam);
        return 0;
    }
    return Default();
}

BOOL CPageInfoDlg::PreTranslateMessage(MSG* msg) {
    if (IsDialogEndingKeyPress(msg)) return TRUE;
    return CDialog::PreTranslateMessage(msg);
}
