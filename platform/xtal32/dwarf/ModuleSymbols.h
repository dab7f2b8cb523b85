// What one module's DWARF says about its source: the files, the statements (runs of is_stmt
// line rows of one file and line), the compile units and the functions, at the module's base.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CallFrames.h"
#include "DebugVariables.h"
#include "DwarfInfo.h"
#include "DwarfLines.h"
#include "PeSections.h"

namespace xtal {

struct Statement {
    uint32_t start;
    uint32_t length;
    uint32_t file;  // counted from 1
    uint32_t line;
};

struct Function {
    std::string name;
    uint32_t low, high;  // [low, high)
};

class ModuleSymbols {
  public:
    // Whether a source file exists here; units whose source does not exist have no lines.
    using Exists = bool (*)(const std::string& path);

    // Reads the module's file; base is where it is loaded. True when it has statements.
    bool load(FileSource& file, uint32_t base, Exists exists);

    // The statement holding address, or none.
    const Statement* statementAt(uint32_t address) const;
    // Calls fn(start) for each statement of the file and line; answers how many.
    template <class Fn>
    int forEachLineCode(uint32_t file, uint32_t line, Fn fn) const {
        int n = 0;
        for (const Statement& s : statements)
            if (s.file == file && s.line == line) ++n, fn(s.start);
        return n;
    }
    // The function holding address, or none.
    const Function* functionAt(uint32_t address) const;

    std::vector<std::string> files;       // file number n is files[n - 1]
    std::vector<Statement> statements;    // ascending start, none of length 0
    std::vector<std::string> units;       // names of the compile units that have lines
    std::vector<Function> functions;      // ascending low
    uint32_t base = 0;
    int32_t delta = 0;                    // load base minus the file's image base

    // The module's debug sections, kept for the readers of entries and frames.
    DwarfSections sections;
    // Types, globals and function scopes of the units with source; the frame descriptions.
    DebugVariables variables;
    CallFrames frames;

  private:
    uint32_t fileNumber(const std::string& path);
    // Adds the statements of rows [first, end) of one sequence of a program.
    void addSequence(const LineProgram& p, size_t first, size_t end);
    void readFunctions(DwarfInfo& info, const DwarfUnit& u);

    std::vector<std::vector<uint8_t>> owned_;
    std::map<std::string, uint32_t> fileIndex_;
};

}  // namespace xtal
