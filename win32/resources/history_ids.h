#pragma once
// The history window's template and its controls; "Open folder" is IDOK, so that Enter opens
// the chosen row's folder, and "Close" is IDCANCEL, so that Escape closes the window.

#define IDD_HISTORY 160
#define IDC_HISTORY_LIST 1040
#define IDC_HISTORY_NOTE 1041
