# The Win32 process classes (win32src/): their portable readers in every preset, the classes
# themselves in the kernel library (win32 preset), the debuggees and the tests that debug them.
set(DBK_W32SRC ${CMAKE_CURRENT_SOURCE_DIR}/win32src)
set(DBK_W32TESTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/win32)

# Readers of the debuggee's memory and the exception texts: portable, tested and fuzzed natively.
add_library(dbk_w32portable STATIC
  ${DBK_W32SRC}/ReadCache.cpp
  ${DBK_W32SRC}/ModuleExports.cpp
  ${DBK_W32SRC}/ModuleFile.cpp
  ${DBK_W32SRC}/ExceptionText.cpp
  ${DBK_W32SRC}/CallStub.cpp
  ${DBK_W32SRC}/EvalHost.cpp)
target_include_directories(dbk_w32portable PUBLIC ${DBK_W32SRC} ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(dbk_w32portable PUBLIC dbk_support)

toolset_add_gtest(dbk_w32portable_tests
  SOURCES ${DBK_W32TESTS}/ReadCacheTest.cpp ${DBK_W32TESTS}/ModuleExportsTest.cpp
          ${DBK_W32TESTS}/ModuleFileTest.cpp ${DBK_W32TESTS}/ExceptionTextTest.cpp
          ${DBK_W32TESTS}/CallStubTest.cpp ${DBK_W32TESTS}/EvalHostTest.cpp
  LIBS dbk_w32portable)

if(NOT TOOLSET_WIN32)
  # Wine's own DLLs as the reference images, with GNU objdump's reading of their exports.
  find_program(DBK_NATIVE_OBJDUMP NAMES i686-w64-mingw32-objdump objdump)
  set(wine_dlls /usr/lib/i386-linux-gnu/wine/i386-windows)
  if(DBK_NATIVE_OBJDUMP AND EXISTS ${wine_dlls}/kernel32.dll)
    target_compile_definitions(dbk_w32portable_tests PRIVATE
      "DBK_OBJDUMP=\"${DBK_NATIVE_OBJDUMP}\"" "WINE_DLL_DIR=\"${wine_dlls}\"")
  endif()
  # The call stub against GNU as and objdump.
  find_program(DBK_NATIVE_AS as)
  find_program(DBK_NATIVE_OBJCOPY objcopy)
  if(DBK_NATIVE_OBJDUMP AND DBK_NATIVE_AS AND DBK_NATIVE_OBJCOPY)
    target_compile_definitions(dbk_w32portable_tests PRIVATE
      "DBK_OBJDUMP=\"${DBK_NATIVE_OBJDUMP}\"" "DBK_AS=\"${DBK_NATIVE_AS}\""
      "DBK_OBJCOPY=\"${DBK_NATIVE_OBJCOPY}\"" "DBK_CALLSTUB_S=\"${DBK_W32TESTS}/CallStub.s\"")
  endif()
endif()

toolset_add_fuzzer(dbk_exports_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/exports_fuzz.cpp
  LIBS dbk_w32portable
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/exports)

if(TOOLSET_WIN32)
  target_sources(dbk_kernel PRIVATE
    ${DBK_W32SRC}/AddrBreakHndlr.cpp
    ${DBK_W32SRC}/Eval32.cpp
    ${DBK_W32SRC}/Eval32Modules.cpp
    ${DBK_W32SRC}/Eval32Calls.cpp
    ${DBK_W32SRC}/FCallHndlr.cpp
    ${DBK_W32SRC}/IInspect32.cpp
    ${DBK_W32SRC}/SymTab32.cpp
    ${DBK_W32SRC}/W32SrcBkPt.cpp
    ${DBK_W32SRC}/IBkPt.cpp
    ${DBK_W32SRC}/RunCmds.cpp
    ${DBK_W32SRC}/RunHndlr.cpp
    ${DBK_W32SRC}/W32Exception.cpp
    ${DBK_W32SRC}/W32Proc.cpp
    ${DBK_W32SRC}/W32ProcEvents.cpp
    ${DBK_W32SRC}/W32ProcFactory.cpp
    ${DBK_W32SRC}/W32TContext.cpp
    ${DBK_W32SRC}/W32Thread.cpp
    ${DBK_W32SRC}/W32ThreadEval.cpp)
  target_link_libraries(dbk_kernel PUBLIC dbk_w32portable)

  # The programs the tests debug, and what GNU objdump says about their code.
  find_program(DBK_OBJDUMP NAMES i686-w64-mingw32-objdump objdump REQUIRED)
  set(debuggee_dir ${CMAKE_CURRENT_BINARY_DIR}/debuggees)
  foreach(prog regs loop exceptions)
    add_executable(dbk_debuggee_${prog} ${DBK_W32TESTS}/debuggees/${prog}.c)
    set_target_properties(dbk_debuggee_${prog} PROPERTIES
      OUTPUT_NAME ${prog} RUNTIME_OUTPUT_DIRECTORY ${debuggee_dir})
  endforeach()
  # A program that loads and frees a DLL, and a marked image (its start address holds the header).
  add_library(dbk_debuggee_dll SHARED ${DBK_W32TESTS}/debuggees/dbkdll.c)
  target_compile_options(dbk_debuggee_dll PRIVATE -g -O0)
  set_target_properties(dbk_debuggee_dll PROPERTIES PREFIX "" OUTPUT_NAME dbkdll
    RUNTIME_OUTPUT_DIRECTORY ${debuggee_dir})
  add_executable(dbk_debuggee_modules ${DBK_W32TESTS}/debuggees/modules.c)
  set_target_properties(dbk_debuggee_modules PROPERTIES
    OUTPUT_NAME modules RUNTIME_OUTPUT_DIRECTORY ${debuggee_dir})
  add_dependencies(dbk_debuggee_modules dbk_debuggee_dll)
  add_executable(dbk_debuggee_marked ${DBK_W32TESTS}/debuggees/marked_main.c)
  set_target_properties(dbk_debuggee_marked PROPERTIES
    OUTPUT_NAME marked RUNTIME_OUTPUT_DIRECTORY ${debuggee_dir})
  target_link_options(dbk_debuggee_marked PRIVATE -Wl,-e,_marked_start)
  # The stand-in evaluator's fixture as a debuggee with its source (-g -O0 whatever the build
  # type), and its line rows as objdump decodes them.
  set(xtal_fixture ${PROJECT_SOURCE_DIR}/platform/xtal32/tests/fixture)
  add_executable(dbk_debuggee_lines ${xtal_fixture}/lines.c ${xtal_fixture}/sub/helper.c)
  target_compile_options(dbk_debuggee_lines PRIVATE -g -O0)
  set_target_properties(dbk_debuggee_lines PROPERTIES
    OUTPUT_NAME lines RUNTIME_OUTPUT_DIRECTORY ${debuggee_dir})
  add_custom_command(OUTPUT ${debuggee_dir}/LinesDebuggee.h
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${DBK_OBJDUMP} -DEXE=$<TARGET_FILE:dbk_debuggee_lines>
            -DOUT=${debuggee_dir}/LinesDebuggee.h
            "-DSOURCES=${xtal_fixture}/lines.c\;${xtal_fixture}/sub/helper.c"
            -P ${DBK_W32TESTS}/DebuggeeLines.cmake
    DEPENDS dbk_debuggee_lines ${DBK_W32TESTS}/DebuggeeLines.cmake
    COMMENT "objdump --dwarf=decodedline of the lines debuggee")
  add_custom_command(OUTPUT ${debuggee_dir}/RegsDebuggee.h
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${DBK_OBJDUMP} -DEXE=$<TARGET_FILE:dbk_debuggee_regs>
            -DOUT=${debuggee_dir}/RegsDebuggee.h
            -DLABELS=_regs_stop,_regs_next,_regs_bp
            -P ${DBK_W32TESTS}/DebuggeeLabels.cmake
    DEPENDS dbk_debuggee_regs ${DBK_W32TESTS}/DebuggeeLabels.cmake
    COMMENT "objdump -d of the register debuggee")
  add_custom_target(dbk_debuggee_labels DEPENDS ${debuggee_dir}/RegsDebuggee.h
    ${debuggee_dir}/LinesDebuggee.h)

  # The kernel debugging real programs, in process (the kernel's classes linked in).
  toolset_add_gtest(dbk_win32_tests
    SOURCES ${DBK_W32TESTS}/DebugSessionTest.cpp
    LIBS dbk_kernel
    TIMEOUT 300)
  add_dependencies(dbk_win32_tests dbk_debuggee_labels dbk_debuggee_loop dbk_debuggee_exceptions
    dbk_debuggee_modules dbk_debuggee_marked dbk_debuggee_lines xtal32_standin)
  target_include_directories(dbk_win32_tests PRIVATE ${debuggee_dir} ${DBK_W32SRC})
  target_compile_definitions(dbk_win32_tests PRIVATE
    "DEBUGGEE_DIR=\"${debuggee_dir}\"")
  # The same session as the IDE sees it, through the library's tables.
  toolset_add_gtest(dbk_win32_ide_tests
    SOURCES ${DBK_W32TESTS}/IdeSessionTest.cpp
    LIBS ide_standin
    TIMEOUT 120)
  add_dependencies(dbk_win32_ide_tests zuvdbk32 dbk_debuggee_labels xtal32_standin)
  target_include_directories(dbk_win32_ide_tests PRIVATE ${debuggee_dir})
  target_compile_definitions(dbk_win32_ide_tests PRIVATE
    "ZUVDBK32_DLL=\"$<TARGET_FILE_NAME:zuvdbk32>\"" "DEBUGGEE_DIR=\"${debuggee_dir}\"")

  # The evaluator library belongs in the folder of whatever holds the kernel.
  add_dependencies(zuvdbk32 xtal32_standin)
  add_custom_command(TARGET zuvdbk32 POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:xtal32_standin>
            $<TARGET_FILE_DIR:zuvdbk32>/)
  add_custom_command(TARGET dbk_win32_tests POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:xtal32_standin>
            $<TARGET_FILE_DIR:dbk_win32_tests>/)
endif()
