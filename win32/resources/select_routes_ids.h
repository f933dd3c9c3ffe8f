#pragma once
// The route selection dialog's template and its list; OK and Cancel are IDOK and IDCANCEL.

#define IDD_SELECT_ROUTES 145
#define IDC_ROUTE_LIST 1037
