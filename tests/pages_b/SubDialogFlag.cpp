// The page's sub-dialog flag, which the dialogs clear when they hide. The
// library state that holds it comes with the page; until that is built into
// the pages library the dialog tests own the flag.
#include <windows.h>

BOOL g_bSubDialogOpen = FALSE;
