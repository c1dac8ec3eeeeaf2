// Resource ids of the framework's dialog tests.
#pragma once

#define IDD_FORM 200
#define IDD_CLASSIC 201
#define IDD_WITH_MENU_AND_CLASS 202

#define IDC_NUMBER 1001
#define IDC_NAME 1002
#define IDC_CHECK 1003
#define IDC_FORMAT 1115
#define IDC_ENTRIES 1116
#define IDC_PLAIN_COMBO 1117
// The radio group, not in id order: its tab order is 1152, 1097, 1096.
#define IDC_TYPE_CONTENT 1152
#define IDC_TYPE_SITE 1097
#define IDC_TYPE_FILE 1096
#define IDC_OTHER_RADIO 1095
