// Registration of the server's ODBC driver with the ODBC installer (ODBCCP32, loaded by name).
#pragma once

#include <windows.h>

namespace drvsetup {

// Registers the driver listed in string 3 from the "ODBC.INF" in infDirectory (the command line,
// which ends in a backslash). A failure shows its text in a message box and answers false.
bool registerDriver(HINSTANCE instance, HWND window, const char* infDirectory);

}  // namespace drvsetup
