# The kernel's x86 disassembler: the static library dbk_disasm (linked into zuvdbk32), its
# tests (the comparisons with objdump and as run natively only) and its fuzz target.
add_library(dbk_disasm STATIC
  src/instdesc.cpp
  src/Disassembler.cpp
  src/DisassemblerText.cpp
  src/InstrDisasm.cpp
  src/StmtScan.cpp)
target_include_directories(dbk_disasm PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)

toolset_add_gtest(dbk_disasm_tests
  SOURCES tests/disasm/DisassemblerTest.cpp tests/disasm/BackwardSearchTest.cpp
          tests/disasm/InstrDisasmTest.cpp
  LIBS dbk_disasm)

if(NOT TOOLSET_WIN32)
  find_program(DBK_OBJDUMP objdump)
  if(DBK_OBJDUMP)
    toolset_add_gtest(dbk_disasm_objdump_tests
      SOURCES tests/disasm/ObjdumpCompareTest.cpp
      LIBS dbk_disasm TIMEOUT 120)
    target_compile_definitions(dbk_disasm_objdump_tests PRIVATE DBK_OBJDUMP="${DBK_OBJDUMP}")
  endif()
  find_program(DBK_AS as)
  find_program(DBK_OBJCOPY objcopy)
  if(DBK_AS AND DBK_OBJCOPY)
    toolset_add_gtest(dbk_disasm_as_tests
      SOURCES tests/disasm/AssemblerRoundTripTest.cpp
      LIBS dbk_disasm)
    target_compile_definitions(dbk_disasm_as_tests PRIVATE
      DBK_AS="${DBK_AS}" DBK_OBJCOPY="${DBK_OBJCOPY}")
  endif()
endif()

toolset_add_fuzzer(dbk_disasm_fuzz
  SOURCES fuzz/DisassemblerFuzz.cpp
  LIBS dbk_disasm
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/disasm-seeds)
