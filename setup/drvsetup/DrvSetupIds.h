// Resource ids of drvsetup.exe: its strings and its icon.
#pragma once

#define IDS_ERROR_CAPTION 1
#define IDS_BAD_COMMAND_LINE 2
#define IDS_DRIVER_LIST 3
#define IDS_NO_INSTALLER 4
#define IDS_NO_INSTALL_FUNCTION 5
#define IDS_INSTALL_FAILED 6
#define IDS_WINDOW_TITLE 7
#define IDS_GENERAL_ERROR 8

#define IDI_DRVSETUP 1
