#pragma once
// Identifiers of the window program's own resources: the main window's and the language
// dialog's templates and controls, the icons and the button pictures. Read by the resource
// compiler and by the code alike, so plain macros.

#define IDD_WAYLOAD_DIALOG 102
#define IDD_LNG_DLG 144

#define IDC_PC2I 1004
#define IDC_I2PC 1005
#define IDC_STATUS 1008
#define IDC_LNG_LIST 1037

#define IDR_MAINFRAME 145
#define IDI_SMALL_ICON 155

#define IDB_PNG_GREY_TO_INSTRUMENT 146
#define IDB_PNG_GREY_TO_PC 147
#define IDB_PNG_TKA_TO_INSTRUMENT 148
#define IDB_PNG_TKB_TO_INSTRUMENT 149
#define IDB_PNG_SERIAL_TO_INSTRUMENT 150
#define IDB_PNG_TKA_TO_PC 151
#define IDB_PNG_TKB_TO_PC 152
#define IDB_PNG_SERIAL_TO_PC 153
#define IDB_PNG_TKC_TO_INSTRUMENT 156
#define IDB_PNG_TKC_TO_PC 157
