// The page's three sub-dialogs: created once hidden, shown on demand. They
// are made a little at a time once the page shows; everything that reaches
// one goes through EnsureSubDialog first.
#include "PageInfoDlg.h"

#include <iterator>

#include "DialogSkin.h"
#include "LibraryState.h"
#include "MacroFiles.h"
#include "StartupTrace.h"

namespace {

// Where the key assignment and macro dialogs show, from the page's corner.
const POINT kSubDialogOffset = {270, 39};

// An idle turn runs set-up steps for about this long: input that comes
// meanwhile waits no longer than that and the step under way.
const double kSubDialogTurnMs = 5;

const char* const kMadeMarks[] = {"lighting dialog made", "key assignment dialog made", "macro dialog made"};

// Only the keys whose default codes are 0x1C, 0x18, 0x0C, 0x12 and 0x13 may carry a macro.
const int kFirstMacroKey = 43, kLastMacroKey = 47;

}  // namespace

void CPageInfoDlg::PlaceBesidePage(CWnd& dialog) {
    RECT page;
    GetWindowRect(&page);
    dialog.SetWindowPos(nullptr, page.left + kSubDialogOffset.x, page.top + kSubDialogOffset.y, 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER);
}

CSteppedDialog& CPageInfoDlg::SubDialogWindow(int which) {
    switch (which) {
    case SUB_LIGHTING: return m_dlgLighting;
    case SUB_KEY_ASSIGNMENT: return m_dlgKeyAssignment;
    default: return m_dlgMacro;
    }
}

void CPageInfoDlg::DecodeSubDialogPicturesAhead() {
    std::vector<std::wstring> paths;
    for (int which = 0; which < SUB_DIALOG_COUNT; ++which) {
        if (m_bSubDialogStarted[which]) continue;
        const std::vector<std::wstring> own = which == SUB_LIGHTING         ? CLightingDlg::SetUpPictures()
                                              : which == SUB_KEY_ASSIGNMENT ? CKeyAssignmentDlg::SetUpPictures()
                                                                            : CMacroDlg::SetUpPictures();
        paths.insert(paths.end(), own.begin(), own.end());
    }
    CSkinPicture::DecodeInBackground(KeepPicturesAhead(paths));
}

void CPageInfoDlg::StartSubDialog(int which) {
    if (m_bSubDialogStarted[which]) return;
    m_bSubDialogStarted[which] = true;
    if (which == SUB_LIGHTING) m_dlgLighting.SetProfileData(&m_Settings.CurrentData);
    if (which == SUB_KEY_ASSIGNMENT) {
        m_dlgKeyAssignment.SetKeyRecords([this](int slot) -> tagKEY_SETTING* {
            if (slot < 0 || slot >= (int)std::size(m_Settings.CurrentData.ButtonSet)) return nullptr;
            return &m_Settings.CurrentData.ButtonSet[slot];
        });
    }
    SubDialogWindow(which).CreateInSteps(this, m_hWnd);
}

void CPageInfoDlg::EndSubDialogSetUp(int which) {
    if (m_bSubDialogMade[which] || SubDialogWindow(which).IsSettingUp()) return;
    m_bSubDialogMade[which] = true;
    SubDialogWindow(which).SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    StartupMark(kMadeMarks[which]);
    if (!AreSubDialogsMade()) return;
    DropPicturesAhead();  // those no set-up took
    StartupMark("sub-dialogs made");
}

bool CPageInfoDlg::AreSubDialogsMade() const {
    for (bool made : m_bSubDialogMade)
        if (!made) return false;
    return true;
}

void CPageInfoDlg::EnsureSubDialog(int which) {
    StartSubDialog(which);
    SubDialogWindow(which).FinishSetUp();
    EndSubDialogSetUp(which);
}

void CPageInfoDlg::EnsureSubDialogs() {
    for (int which = 0; which < SUB_DIALOG_COUNT; ++which) EnsureSubDialog(which);
}

void CPageInfoDlg::ContinueSubDialogs() {
    // A step would wait for a picture still decoding: the next turn comes soon.
    // A turn inside a step (its message box) leaves the steps to the turn under way.
    if (m_bInSubDialogTurn || ArePicturesAheadDecoding()) return;
    m_bInSubDialogTurn = true;
    const double end = SetUpClockMs() + kSubDialogTurnMs;
    for (int which = 0; which < SUB_DIALOG_COUNT; ++which) {
        if (m_bSubDialogMade[which]) continue;
        StartSubDialog(which);
        const double left = end - SetUpClockMs();
        if (left <= 0 || !SubDialogWindow(which).ContinueSetUp(left)) break;
        EndSubDialogSetUp(which);
    }
    m_bInSubDialogTurn = false;
}

void CPageInfoDlg::OpenKeyAssignment(int slot) {
    EnsureSubDialog(SUB_KEY_ASSIGNMENT);
    m_dlgKeyAssignment.EnableMacroTab(slot >= kFirstMacroKey && slot <= kLastMacroKey);
    m_nSelectedKey = slot;
    m_dlgKeyAssignment.ShowWindow(SW_SHOW);
    m_dlgKeyAssignment.EditKey(slot);
    PlaceBesidePage(m_dlgKeyAssignment);
    g_bSubDialogOpen = TRUE;
}

void CPageInfoDlg::OpenMacroDialog() {
    EnsureSubDialog(SUB_MACRO);
    m_dlgMacro.ShowWindow(SW_SHOW);
    EnsureDefaultMacro();
    m_dlgMacro.LoadMacro();
    g_bSubDialogOpen = TRUE;
    PlaceBesidePage(m_dlgMacro);
}

void CPageInfoDlg::ShowLightingDialog(BOOL show) {
    EnsureSubDialog(SUB_LIGHTING);
    m_dlgLighting.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CPageInfoDlg::ReloadLightingDialog() {
    EnsureSubDialog(SUB_LIGHTING);
    m_dlgLighting.SetProfileData(&m_Settings.CurrentData);
    m_dlgLighting.LoadFromProfile();
}

void CPageInfoDlg::CloseEffectMenu() {
    // None is open before the lighting dialog is made and shown.
    m_dlgLighting.CloseEffectMenu();
}

void CPageInfoDlg::TakeTypedLightingColour() {
    if (m_bSubDialogMade[SUB_LIGHTING]) m_dlgLighting.TakeTypedColour();
}

void CPageInfoDlg::ReloadSubDialogCaptions() {
    EnsureSubDialogs();
    m_dlgLighting.UpdateCaptions();
    m_dlgKeyAssignment.LoadCaptions();
    m_dlgMacro.LoadCaptions();
}
