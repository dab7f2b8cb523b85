// The removal command that the uninstaller starts, with its program path quoted.
#pragma once

#include <string>
#include <string_view>

namespace twuninst {

// Quotes the program path at the start of commandLine, so that a path with blanks names exactly
// one program instead of letting the system try each shorter prefix ("C:\Program.exe" first).
// The path ends after the first ".exe" that a blank or the end follows; without one it is the
// first blank-separated word. A command line that starts with a quote is taken as it stands.
std::string quoteProgramPath(std::string_view commandLine);

}  // namespace twuninst
