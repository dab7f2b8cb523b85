// VmtFileCheck: with -checkvmt, the instance-field list of every object type the native path makes
// is compared with the list an earlier compilation left in "<unit name>.vmt"; a changed layout
// ends the run with a panic.
#pragma once

#include <cstdint>
#include <string>

namespace kavo {

// The new list is kept in memory and written, when the type is complete, under a name the check
// creates itself (never an existing file); an identical or missing old list is then replaced by
// it, a different one stops the run (RunEndFault) with both files kept. Two classes of one run
// whose unit names meet in one file (a.b_c and a_b.c; letter case on Win32) with different lists
// give a clear error instead. An I/O failure gives a clear error naming the file and changes no
// file; after any error the check does nothing more in the run. Messages go to standard output.
class VmtFileCheck {
  public:
    // After BE.genObjectType: a fresh record for the type; "allocating vmt".
    static void newVmtRecord(int32_t type);
    // After BE.setSymbol: the type's file is the symbol's registered name;
    // "creating vmt file: " + name.
    static void openVmtFile(int32_t type, int32_t symbol);
    // One instance field of the type: its name and CR LF.
    static void writeVmtEntry(int32_t type, int32_t symbol);
    // After BE.addVMT: compare with "<name>.vmt" and keep the new list under that name.
    static void closeVmtFile(int32_t type);

    // A new run: forgets which class wrote which file and any earlier error.
    static void startRun();
    // The end of a class compilation: its records are dropped (its handles are not used again).
    static void endCompilation();

    static constexpr const char* kPanicText = "\n\n !!! PANIC: VMT CLASH !!! \n\n";
    static constexpr const char* kExtension = ".vmt";
};

}  // namespace kavo
