// The setup engine's strings as TWRES.DLL must answer them, by id (the six ids of the
// deployment tool are worded by us and only checked for presence).
#pragma once

#include <utility>

namespace setuptest {

// Each pair is an id and its exact text. The resource test compares byte by byte, so spacing and
// spelling are part of the value: id 200 ends in two spaces, 948 starts with three, and "&", "%d"
// and "%s" stand as stored. Neighbouring literals join into one text, so a space at a break must
// be written in one of them. Ids must be unique, though two may share a text, as 519 and 520 do. A
// new entry also changes the test's counts of 164 and 170, and an id above 1100 lies outside the
// range that the test scans.
inline constexpr std::pair<unsigned, const char*> kSetupStrings[] = {
    {2, "readtw.txt"},
    {5, "Local Tarnwell Server Setup"},
    {9,
     "Select the Local Tarnwell Server Components to be installed. Use the scroll bar to view all "
     "the options."},
    {11, "Select Local Tarnwell Components"},
    {13, "Ready to Copy files"},
    {14,
     "Setup now has enough information to begin copying files.\nIf you would like to change any of "
     "these choices, click Back. If you are satisfied with these choices and ready to begin "
     "installing files, click Install."},
    {15, "Important Installation Information"},
    {16,
     "The Install.txt file contains important last minute information on installing the Local "
     "Tarnwell Server. Please take a few moments to read this file before proceeding with the "
     "install."},
    {100, "Program Files"},
    {101, "Tarnwell Server"},
    {102, "Tarnwell Client"},
    {103, "Tarnwell Command-line Tools"},
    {104, "Tarnwell Windows Tools"},
    {105, "Tarnwell SDK Support"},
    {106, "Tarnwell Example Programs"},
    {107, "Tarnwell Example Database"},
    {108, "Tarnwell SQL Tutorial"},
    {109, "Tarnwell Help"},
    {111, "Tarnwell ODBC Driver"},
    {200, "Local Tarnwell program files. (Minimum installation)  "},
    {201, "Tarnwell 32-bit multi-user server."},
    {202, "Tarnwell 32-bit Client required to connect to Tarnwell servers."},
    {203,
     "Text mode server administration, data definition, and query tools. Required to administer "
     "user accounts."},
    {204,
     "Graphical server administration, data definition, and query tools. Required to administer "
     "user accounts."},
    {205,
     "C/C++ Language header and library files for developing applications using the native "
     "Tarnwell API."},
    {206,
     "Sample Tarnwell applications using embedded SQL, Dynamic SQL (DSQL), and the Tarnwell API."},
    {207, "A sample personnel management and sales database."},
    {208, "Windows ISQL and SQL tutorial."},
    {209, "Tarnwell tools help and reference guides."},
    {210,
     "ODBC 2.5 Compliant Driver for Tarnwell.\nOptimized for Win95 / WinNT. UNIX versions "
     "available."},
    {211, "Local Tarnwell deployment tool."},
    {406, "\\Program Files\\Tessaly\\Tarnhold"},
    {408, "Tarnwell Database"},
    {409, "Tarnwell Backup File"},
    {518, "Tessaly Tarnwell Install Temporary Key (DELETE ME) "},
    {519, "Tessaly Tarnwell 4.2.1"},
    {520, "Tessaly Tarnwell 4.2.1"},
    {605, "Tessaly Tarnwell Server"},
    {800, "Tarnwell Configuration"},
    {801, "Tarnwell Communication Diagnostics"},
    {802, "Tarnwell Help"},
    {803, "Tarnwell Server Manager"},
    {804, "Tarnwell Windows ISQL"},
    {805, "Tarnwell Server 4.2"},
    {806, "Local Tarnwell Readme"},
    {807, "readtw.txt"},
    {808, "Startup"},
    {810, "Tarnwell 4.2"},
    {812, "Local Tarnwell Server 4.2"},
    {814, "Uninstall Local Tarnwell Server"},
    {818, "Tarnwell Performance Help"},
    {900, "To connect to Tarnwell using the TCP/IP protocol, the line\n\t"},
    {901, "\nMust be added to your TCP/IP Services file."},
    {902, "&Modify my SERVICES file for me (Recommended)"},
    {903, "&Do not modify my SERVICES file"},
    {904, "Tarnwell TCP/IP Support"},
    {905, "Copying "},
    {906, "Configuring TCP/IP SERVICES file ..."},
    {908, "Configuring Registry ..."},
    {909, "Creating Icons ..."},
    {910, "Invalid Selection"},
    {911, "Question"},
    {912, "Confirm Selection"},
    {913, "Local Tarnwell Server"},
    {914, "Setup"},
    {915,
     "Welcome to the Local Tarnwell Server Setup program. This program will install the Local "
     "Tarnwell Server 4.2 on your computer."},
    {916,
     "Setup has detected a copy of Tarnwell Server 4.1 for Windows NT or older installed on this "
     "machine.  You must uninstall the older copy before you can install Local Tarnwell 4.2 on "
     "this machine.\n\nChoose OK to exit setup now."},
    {917, "Copy Error"},
    {918, "Local Tarnwell Server setup complete"},
    {919, "The Local Tarnwell Server is now installed on your computer."},
    {921,
     "The readme file contains important late breaking information on this release.\n\nIf you "
     "would like to view the readme file now choose Finish. To complete setup without viewing the "
     "readme file, choose Skip."},
    {923,
     "Setup has detected an Tarnwell Server running on your computer.\nYou must shut the server "
     "down before you can run setup.\n\nChoose OK to exit setup now."},
    {924, "Error while copying\n\t"},
    {925, " to\n\t"},
    {926, "Unable to load DLL: "},
    {927, "Internal error near: "},
    {928, "An error occurred during file copy. Setup will exit."},
    {929,
     "Setup was unable to update your registry.\nMake sure that you are logged in on an account "
     "with registry update privileges and have sufficient space available for the registry "
     "database."},
    {930,
     "You have not selected an Tarnwell component to install.\nYou must select at least one "
     "component before you can continue.\n\nIf you would like to exit setup, click cancel in the "
     "main options dialog."},
    {931, "\n\nChoose Yes to confirm this choice and continue or No to select different options."},
    {932,
     "You have chosen to install the Local Tarnwell Server without any administration or query "
     "tools. If you continue,  you may not be able to administer user accounts or work with "
     "databases on this computer."},
    {934, "Please Insert Disk # "},
    {935, "Error code %d : Target directory is read-only"},
    {936, "Error code %d : Please insert the correct disk"},
    {937, "Error code %d : Please insert Disk #1"},
    {938, "Error code %d : Error creating directory"},
    {939, "Error code %d : Compressed file '%s' not found in archive"},
    {940, "Error code %d in file '%s': General Error"},
    {941, "Error code %d in file '%s': Decompression Error"},
    {942, "Error code %d in file '%s': Out of Space"},
    {943, "Error code %d in file '%s': Unknown Error"},
    {944,
     "You have not selected the Program Files option. If you do not select Program Files, the "
     "Local Tarnwell Server and Client will not be installed. You will not be able to access "
     "Tarnwell databases or use any Tarnwell tools."},
    {945,
     "You have chosen to install the Tarnwell SQL Tutorial without the Tarnwell Windows Tools. In "
     "order to use the tutorial, you must install the Windows Tools."},
    {946, "Tarnwell Files will be installed to:"},
    {947, "Network support:"},
    {948, "   TCP/IP: Tarnwell SERVICES entry will be added."},
    {949, "   TCP/IP: Support for this protocol has not been detected."},
    {950, "   TCP/IP: Tarnwell SERVICES entry will not be added."},
    {951, "   TCP/IP: Tarnwell SERVICES entry already exists."},
    {952, "   NetBEUI: Tarnwell will use this protocol if it is installed."},
    {953, "Selected Components:"},
    {954, "Setup has detected a service named\n\thqv_db\nthat conflicts with Tarnwell.\n"},
    {955,
     "If you choose to add the Tarnwell entry\nto your SERVICES file, you may experience "
     "conflicts\nusing Tarnwell with the TCP/IP protocol."},
    {956,
     "Setup has detected a service using the port\n\t3050/tcp\nthis service confilcts with "
     "Tarnwell.\n"},
    {957,
     "Setup was unable to update one or more files because they were in use.\nThese files will be "
     "updated the next time you restart your computer.\nChoose OK to continue."},
    {959, "Information"},
    {960,
     "You have chosen to install the Tarnwell Server without client support. If you continue, you "
     "will not be able to administer user accounts or use Tarnwell client applications on this "
     "computer."},
    {961,
     "You have chosen to install Tarnwell Client Support without any administration or query "
     "tools. If you continue,  you may not be able to administer users or work with databases from "
     "this computer."},
    {962,
     "You have chosen to install Tarnwell Tools without client support. If client support is not "
     "installed, you will not be able to use these tools."},
    {963,
     "You have chosen to install the Tarnwell SDK Support without client support. If client  "
     "support is not installed, you will not be able to use your Tarnwell applications."},
    {964,
     "You have chosen to install Tarnwell Example Programs without Tarnwell SDK support. If "
     "development support is not installed, you will not be  able to compile and run the example "
     "programs."},
    {965,
     "You have chosen to install Tarnwell Example Programs without the example databases. If you "
     "do not install the example databases, you will not be  able to run the example programs."},
    {966, "Security Database"},
    {967, "Installing Tarnwell ODBC Driver"},
    {968, "Error installing ODBC\nODBC has not been fully installed"},
    {971, "&Next >"},
    {972, "< &Back"},
    {973, "&Install"},
    {974, "&Skip"},
    {976, "ODBC Configuration"},
    {977,
     "Setup will now give you the opportunity to create ODBC Data sources.\n\nIf you would like to "
     "configure data sources now, choose Next.\n\nIf you would like to continue Tarnwell Setup "
     "without creating any data sources, choose Skip.\n\nYou may manage ODBC drivers and data "
     "sources at any time by choosing the ODBC Administrator icon from the ODBC program folder, or "
     "by choosing the ODBC icon in the control panel"},
    {978, "Tarnwell 4.x Driver by Veltrane (*.hqb)"},
    {981, " (Use Windows Control Panel to setup network software)"},
    {982,
     "You have chosen to install the Tarnwell ODBC Driver without Tarnwell client support. If you "
     "do not install the client support, you will not be  able to connect using ODBC."},
    {983, "Not enough space"},
    {984, "You need at least %dKB free on drive %s"},
    {985, "Launching notepad to view READTW.TXT."},
    {986, "&Finish"},
    {987, "The Tarnwell ODBC driver requires the Program Files. Choose OK to continue."},
    {989, "DEPLOY.TXT"},
    {990, "Tarnwell Deployment Information"},
    {991, "This product requires Microsoft Windows NT.\n\nChoose OK to exit setup now."},
    {992,
     "The readme file contains important late breaking information on this release.\n\nIf you "
     "would like to view the readme now choose Next. To continue without viewing the readme, "
     "choose Skip."},
    {993,
     "Setup has detected the Tarnwell Client version 4.1 (HQV32.DLL) in the system directory. The "
     "Tarnwell Server cannot be installed if this file is present.  Refer to the file INSTALL.TXT "
     "on the installation disk for more information.\n\nChoose OK to exit Setup."},
    {994,
     "Setup has detected the Tarnwell Server service running on your computer.\n You must stop the "
     "service before you can install the server.\n\nChoose OK to exit setup now."},
    {995, "Tarnwell Service Configuration"},
    {996,
     "The Tarnwell Server Service may either be started automatically when the computer is "
     "started, or started manually using the Control Panel Services applet."},
    {997, "Start the Service &Automatically"},
    {998, "Start the Service &Manually"},
    {999,
     "Setup as found a service named Tarnwell Server Service\nin the Services Manager. For "
     "Tarnwell to function\ncorrectly, it is recommended that you replace this service.\n\nChoose "
     "Yes to replace this service or No to leave the existing entry."},
    {1000, "Tarnwell Server"},
    {1001, "Automatic"},
    {1002, "Manual"},
    {1003, "Select Components"},
    {1004, "Tarnwell Service Startup:"},
    {1005,
     "An error occurred while installing the Tarnwell Remote Service\n\nChoose OK to continue"},
    {1006,
     "You have chosen to install the Tarnwell Command-line Tools without the Tarnwell Server . If "
     "the server is not installed, you will not be able to use these tools."},
    {1007,
     "You have chosen to install the Tarnwell SDK Support without the Tarnwell Server. If the "
     "server is not installed, you will not be able to use your Tarnwell applications."},
    {1008,
     "You have chosen to install the Tarnwell Server without any administration or query tools. If "
     "you continue,  you may not be able to administer users or work with databases from this "
     "computer."},
    {1009,
     "The account which you are using does not have the rights required to install the Tarnwell "
     "Server.\n\nTo install the server you must have the right to create, update and delete "
     "registry keys and entries in the services database. You must also have write access to the "
     "target directory and system directory.\n\n Choose OK to exit setup."},
    {1010,
     "setup encountered the following error while attempting to manage the Tarnwell Service:\n\n"},
    {1012, "Information"},
    {1013, "&Exit"},
    {1014, "Tarnwell Service"},
    {1015,
     "The Tarnwell Service has been installed.\nYou may start the service now, or let Windows "
     "start it automatically the next time you reboot your computer."},
    {1016,
     "The Tarnwell Service has been installed.\nYou may start the service now, or start it later "
     "using the Services icon in the Control Panel."},
    {1017, "&Start the service now"},
    {1018, "&Do not start the service now"},
    {1019, "\n\nChoose Ok to continue or Cancel to exit."},
    {1020, "Local Tarnwell &Components"},
    {1021,
     "You have chosen to install the Tarnwell ODBC Driver without the Tarnwell Server. If the "
     "server is not installed, you will not be able to connect using ODBC, and the ODBC protion of "
     "setup will fail."},
    {1022, "Tarnwell ODBC Driver help"},
    {1023,
     "You must log off or restart your computer before you can use the Tarnwell ODBC "
     "driver.\n\nChoose Ok to Continue."},
    {1024, "ODBC Setup Complete"},
};

// For these ids the test asks for more than ten characters and no difference between the stored
// and the copied length. An id must stand in one of the two tables, since a string found under any
// other id up to 1100 is a failure. It should not stand in both: the test looks in kSetupStrings
// first, so the exact text would be compared and the entry here would have no effect. The six ids
// are part of the total of 170 strings that the test expects.
inline constexpr unsigned kDeploymentToolStrings[] = {112, 969, 970, 975, 979, 980};

}  // namespace setuptest
