// Options: the compiler's options record, one flag per switch plus flags the compiler sets itself.
#pragma once

namespace kavo {

class Name;

struct Options {
    bool verbose = false;         // -verbose: progress and timing lines
    bool quiet = false;           // -quiet: no "  compiling " line per source
    bool nowarn = false;          // -nowarn: every warning is dropped
    bool obfuscate = false;       // -obfuscate: private members renamed "_$" + number
    bool deprecationSeen = true;  // cleared when a compile starts, set by warning 368
    bool native = false;          // -native: units go on to native lowering
    bool printTree = false;       // -printtree: flattened units printed; back-end trace
    bool printSearch = false;     // -printsearch: a "looking for " line per class-path probe
    bool debugInfo = false;       // -g: local variable tables
    bool recordReferences = false;
    bool recordReferenceLines = false;
    bool keepConstantPool = false;  // a class read from a class file keeps its constant pool
    bool optimize = false;          // -O: accepted and stored, read by nothing
    bool unsafe = false;            // -unsafe: read only by the native lowering
    Name* excludeName = nullptr;    // -exclude: calls of void methods of this class vanish
    bool evaluating = false;        // set while a debugger expression is compiled
    bool firstRound = true;         // set when the phase loop starts
    bool checkVmt = false;          // -checkvmt: the back end checks the VMT files
};

}  // namespace kavo
