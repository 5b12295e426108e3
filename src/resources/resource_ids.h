/* Resource and control ids of the module, shared by the resource scripts and the code.
   The numbers are fixed: translation tables and resource editors refer to them. */
#ifndef VELMORA_RESOURCE_IDS_H
#define VELMORA_RESOURCE_IDS_H

#define IDI_MODULE_ICON 100
#define IDB_PANEL_BITMAP 101

/* STARTDLG */
#define IDC_DESTINATION 101
#define IDC_BROWSE 102
#define IDC_TEXT_AREA 103
#define IDC_PROGRESS 104
#define IDC_START_BITMAP 105

/* LICENSEDLG */
#define IDC_LICENSE_TEXT 101
#define IDC_LICENSE_BITMAP 102

/* GETPASSWORD1 */
#define IDC_PASSWORD 101
#define IDC_PASSWORD_NAME 102

/* ASKNEXTVOL */
#define IDC_VOLUME_NAME 101
#define IDC_VOLUME_BROWSE 102

/* REPLACEFILEDLG */
#define IDC_REPLACE_NAME 101
#define IDC_OLD_ICON 102
#define IDC_NEW_ICON 103
#define IDC_OLD_SIZE 104
#define IDC_NEW_SIZE 105
#define IDC_OLD_DATE 106
#define IDC_NEW_DATE 107
#define IDC_REPLACE_YES 108
#define IDC_REPLACE_NO 109
#define IDC_REPLACE_RENAME 110
#define IDC_REPLACE_YES_ALL 111
#define IDC_REPLACE_NO_ALL 112
#define IDC_REPLACE_CANCEL 113

/* RENAMEDLG */
#define IDC_RENAME_OLD 101
#define IDC_RENAME_NEW 102

#endif
