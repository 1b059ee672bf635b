// The settings library's process-wide state, shared by the page, its dialogs
// and the exports. Used on the host's UI thread only.
#pragma once
#include <windows.h>

#include "Wnd.h"

class CPageInfoDlg;

// The host's frame window while a page exists; only borrowed, never destroyed.
extern CWnd g_wndFrame;
// The one settings page, or null.
extern CPageInfoDlg* g_pPageInfoDlg;
// 1 while the key assignment or macro dialog is shown: the page then ignores
// its own buttons and does not drag the frame. The dialogs clear it when they
// hide themselves (the lighting dialog's cancel button too).
extern BOOL g_bSubDialogOpen;

// Dialog template ids of the library (registered at load).
constexpr UINT IDD_PAGE_CHILD = 4000;    // empty child dialog: the page and the lighting dialog
constexpr UINT IDD_POPUP = 4001;         // empty popup: key assignment, macro, warning dialogs
constexpr UINT IDD_BTN_MENU = 4002;      // empty borderless popup: the popup menus
