// The page's three sub-dialogs: created once hidden, shown on demand.
// Everything that reaches one goes through EnsureSubDialogs first.
#include "PageInfoDlg.h"

#include <iterator>

#include "LibraryState.h"
#include "MacroFiles.h"

namespace {

// Where the key assignment and macro dialogs show, from the page's corner.
const POINT kSubDialogOffset = {270, 39};

// Only the keys whose default codes are 0x1C, 0x18, 0x0C, 0x12 and 0x13 may carry a macro.
const int kFirstMacroKey = 43, kLastMacroKey = 47;

}  // namespace

void CPageInfoDlg::PlaceBesidePage(CWnd& dialog) {
    RECT page;
    GetWindowRect(&page);
    dialog.SetWindowPos(nullptr, page.left + kSubDialogOffset.x, page.top + kSubDialogOffset.y, 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER);
}

void CPageInfoDlg::EnsureSubDialogs() {
    if (m_bSubDialogsMade) return;
    m_bSubDialogsMade = true;
    const UINT keepSize = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    m_dlgLighting.SetProfileData(&m_Settings.CurrentData);
    m_dlgLighting.Create(this, m_hWnd);
    m_dlgLighting.SetWindowPos(nullptr, 0, 0, 0, 0, keepSize);
    m_dlgKeyAssignment.SetKeyRecords([this](int slot) -> tagKEY_SETTING* {
        if (slot < 0 || slot >= (int)std::size(m_Settings.CurrentData.ButtonSet)) return nullptr;
        return &m_Settings.CurrentData.ButtonSet[slot];
    });
    m_dlgKeyAssignment.Create(this, m_hWnd);
    m_dlgKeyAssignment.SetWindowPos(nullptr, 0, 0, 0, 0, keepSize);
    m_dlgMacro.Create(this, m_hWnd);
    m_dlgMacro.SetWindowPos(nullptr, 0, 0, 0, 0, keepSize);
}

void CPageInfoDlg::OpenKeyAssignment(int slot) {
    EnsureSubDialogs();
    m_dlgKeyAssignment.EnableMacroTab(slot >= kFirstMacroKey && slot <= kLastMacroKey);
    m_nSelectedKey = slot;
    m_dlgKeyAssignment.ShowWindow(SW_SHOW);
    m_dlgKeyAssignment.EditKey(slot);
    PlaceBesidePage(m_dlgKeyAssignment);
    g_bSubDialogOpen = TRUE;
}

void CPageInfoDlg::OpenMacroDialog() {
    EnsureSubDialogs();
    m_dlgMacro.ShowWindow(SW_SHOW);
    EnsureDefaultMacro();
    m_dlgMacro.LoadMacro();
    g_bSubDialogOpen = TRUE;
    PlaceBesidePage(m_dlgMacro);
}

void CPageInfoDlg::ShowLightingDialog(BOOL show) {
    EnsureSubDialogs();
    m_dlgLighting.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CPageInfoDlg::ReloadLightingDialog() {
    EnsureSubDialogs();
    m_dlgLighting.SetProfileData(&m_Settings.CurrentData);
    m_dlgLighting.LoadFromProfile();
}

void CPageInfoDlg::CloseEffectMenu() {
    if (m_bSubDialogsMade) m_dlgLighting.CloseEffectMenu();
}

void CPageInfoDlg::TakeTypedLightingColour() {
    if (m_bSubDialogsMade) m_dlgLighting.TakeTypedColour();
}

void CPageInfoDlg::ReloadSubDialogCaptions() {
    EnsureSubDialogs();
    m_dlgLighting.UpdateCaptions();
    m_dlgKeyAssignment.LoadCaptions();
    m_dlgMacro.LoadCaptions();
}
