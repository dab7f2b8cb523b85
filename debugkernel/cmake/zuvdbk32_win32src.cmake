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
  ${DBK_W32SRC}/CodePages.cpp
  ${DBK_W32SRC}/DataPages.cpp
  ${DBK_W32SRC}/XEvHooks.cpp
  ${DBK_W32SRC}/RKChecker.cpp
  ${DBK_W32SRC}/EvalHost.cpp
  ${DBK_W32SRC}/TerminateRules.cpp)
target_include_directories(dbk_w32portable PUBLIC ${DBK_W32SRC} ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(dbk_w32portable PUBLIC dbk_support)

toolset_add_gtest(dbk_w32portable_tests
  SOURCES ${DBK_W32TESTS}/ReadCacheTest.cpp ${DBK_W32TESTS}/ModuleExportsTest.cpp
          ${DBK_W32TESTS}/ModuleFileTest.cpp ${DBK_W32TESTS}/ExceptionTextTest.cpp
          ${DBK_W32TESTS}/CallStubTest.cpp ${DBK_W32TESTS}/EvalHostTest.cpp
          ${DBK_W32TESTS}/DataPagesTest.cpp ${DBK_W32TESTS}/RKCheckerTest.cpp
          ${DBK_W32TESTS}/TerminateRulesTest.cpp ${DBK_W32TESTS}/XEvHooksTest.cpp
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
  # The stand-in memory checker built with the mingw compiler (platform/rk32).
  if(TARGET rk32_fixture AND DBK_NATIVE_OBJDUMP)
    add_dependencies(dbk_w32portable_tests rk32_fixture)
    target_compile_definitions(dbk_w32portable_tests PRIVATE
      "RK32_FIXTURE_DLL=\"${RK32_FIXTURE_DLL}\"" "DBK_OBJDUMP=\"${DBK_NATIVE_OBJDUMP}\"")
  endif()
endif()

# The code-page records and the statement walk over the DWARF fixture's image, checked against
# GNU objdump; the step-over targets against GNU as.
if(TARGET xtal_fixture)
  find_program(DBK_STEP_AS as)
  find_program(DBK_STEP_OBJCOPY objcopy)
  toolset_add_gtest(dbk_stmt_tests
    SOURCES ${DBK_W32TESTS}/CodePagesTest.cpp ${DBK_W32TESTS}/StmtScanTest.cpp
    LIBS dbk_w32portable dbk_disasm xtal_dwarf)
  add_dependencies(dbk_stmt_tests xtal_fixture)
  target_compile_definitions(dbk_stmt_tests PRIVATE
    "XTAL_FIXTURE_DIR=\"${PROJECT_BINARY_DIR}/platform/xtal32/fixture\""
    "DBK_OBJDUMP=\"${XTAL_OBJDUMP}\"" "DBK_AS=\"${DBK_STEP_AS}\""
    "DBK_OBJCOPY=\"${DBK_STEP_OBJCOPY}\"")
endif()

toolset_add_fuzzer(dbk_codepages_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/codepages_fuzz.cpp
  LIBS dbk_w32portable
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/codepages)

toolset_add_fuzzer(dbk_xevhooks_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/xevhooks_fuzz.cpp
  LIBS dbk_w32portable
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/xevhooks)

toolset_add_fuzzer(dbk_rkchecker_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/rkchecker_fuzz.cpp
  LIBS dbk_w32portable
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/rkchecker)

toolset_add_fuzzer(dbk_exports_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/exports_fuzz.cpp
  LIBS dbk_w32portable
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/exports)

if(TOOLSET_WIN32)
  target_sources(dbk_kernel PRIVATE
    ${DBK_W32SRC}/AddrBreakHndlr.cpp
    ${DBK_W32SRC}/Eval32.cpp
    ${DBK_W32SRC}/Eval32Modules.cpp
    ${DBK_W32SRC}/GlobalLogBlocks.cpp
    ${DBK_W32SRC}/Eval32Calls.cpp
    ${DBK_W32SRC}/FCallHndlr.cpp
    ${DBK_W32SRC}/IInspect32.cpp
    ${DBK_W32SRC}/SymTab32.cpp
    ${DBK_W32SRC}/SymTab32Pages.cpp
    ${DBK_W32SRC}/W32SrcBkPt.cpp
    ${DBK_W32SRC}/W32XEvBkPt.cpp
    ${DBK_W32SRC}/IBkPt.cpp
    ${DBK_W32SRC}/IRKEvBkPt.cpp
    ${DBK_W32SRC}/RunCmds.cpp
    ${DBK_W32SRC}/InstrStepOverHndlr.cpp
    ${DBK_W32SRC}/StmtStepHndlr.cpp
    ${DBK_W32SRC}/TempTargetCmd.cpp
    ${DBK_W32SRC}/DataBkPtHndlr.cpp
    ${DBK_W32SRC}/RunHndlr.cpp
    ${DBK_W32SRC}/W32Exception.cpp
    ${DBK_W32SRC}/W32Proc.cpp
    ${DBK_W32SRC}/W32ProcEvents.cpp
    ${DBK_W32SRC}/W32ProcTerminate.cpp
    ${DBK_W32SRC}/W32ProcFactory.cpp
    ${DBK_W32SRC}/W32TContext.cpp
    ${DBK_W32SRC}/W32Thread.cpp
    ${DBK_W32SRC}/W32ThreadEval.cpp
    ${DBK_W32SRC}/JavaProc.cpp
    ${DBK_W32SRC}/SymTabJava.cpp
    ${DBK_W32SRC}/JavaSrcBkPt.cpp
    ${DBK_W32SRC}/JavaEvHndlr.cpp
    ${DBK_W32SRC}/StmtStepJvHndlr.cpp
    ${DBK_W32SRC}/JavaThread.cpp
    ${DBK_W32SRC}/JavaTContext.cpp
    ${DBK_W32SRC}/JavaInspect.cpp)
  target_link_libraries(dbk_kernel PUBLIC dbk_w32portable dbk_java)

  # The programs the tests debug, and what GNU objdump says about their code.
  find_program(DBK_OBJDUMP NAMES i686-w64-mingw32-objdump objdump REQUIRED)
  set(debuggee_dir ${CMAKE_CURRENT_BINARY_DIR}/debuggees)
  foreach(prog regs loop exceptions stepover datawatch)
    add_executable(dbk_debuggee_${prog} ${DBK_W32TESTS}/debuggees/${prog}.c)
    set_target_properties(dbk_debuggee_${prog} PROPERTIES
      OUTPUT_NAME ${prog} RUNTIME_OUTPUT_DIRECTORY ${debuggee_dir})
  endforeach()
  # A program that loads and frees a DLL, and a marked image (its start address holds the header).
  add_library(dbk_debuggee_dll SHARED ${DBK_W32TESTS}/debuggees/dbkdll.c)
  target_compile_options(dbk_debuggee_dll PRIVATE -g -O0)
  # A fixed base, which the event-log session expects in the DLL's module-loaded record.
  target_link_options(dbk_debuggee_dll PRIVATE -Wl,--image-base,0x69140000)
  set_target_properties(dbk_debuggee_dll PROPERTIES PREFIX "" OUTPUT_NAME dbkdll
    RUNTIME_OUTPUT_DIRECTORY ${debuggee_dir})
  add_executable(dbk_debuggee_modules ${DBK_W32TESTS}/debuggees/modules.c)
  set_target_properties(dbk_debuggee_modules PROPERTIES
    OUTPUT_NAME modules RUNTIME_OUTPUT_DIRECTORY ${debuggee_dir})
  add_dependencies(dbk_debuggee_modules dbk_debuggee_dll)
  # A program with a debug string, its DLL loaded and freed, and the lines program as its child.
  add_executable(dbk_debuggee_spawn ${DBK_W32TESTS}/debuggees/spawn.c)
  target_compile_options(dbk_debuggee_spawn PRIVATE -g -O0)
  set_target_properties(dbk_debuggee_spawn PROPERTIES
    OUTPUT_NAME spawn RUNTIME_OUTPUT_DIRECTORY ${debuggee_dir})
  add_dependencies(dbk_debuggee_spawn dbk_debuggee_dll dbk_debuggee_lines)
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
  add_custom_command(OUTPUT ${debuggee_dir}/StepOverDebuggee.h
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${DBK_OBJDUMP} -DEXE=$<TARGET_FILE:dbk_debuggee_stepover>
            -DOUT=${debuggee_dir}/StepOverDebuggee.h
            -DLABELS=_so_call,_so_rep,_so_callee
            -P ${DBK_W32TESTS}/DebuggeeLabels.cmake
    DEPENDS dbk_debuggee_stepover ${DBK_W32TESTS}/DebuggeeLabels.cmake
    COMMENT "objdump -d of the step-over debuggee")
  add_custom_command(OUTPUT ${debuggee_dir}/DataWatchDebuggee.h
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${DBK_OBJDUMP} -DEXE=$<TARGET_FILE:dbk_debuggee_datawatch>
            -DOUT=${debuggee_dir}/DataWatchDebuggee.h
            -DLABELS=_dw_write
            -P ${DBK_W32TESTS}/DebuggeeLabels.cmake
    DEPENDS dbk_debuggee_datawatch ${DBK_W32TESTS}/DebuggeeLabels.cmake
    COMMENT "objdump -d of the data-watch debuggee")
  # A C++ program with the exception-event record of platform/debuggerhook, and where objdump
  # puts the record's hook point and the program's int3.
  add_executable(dbk_debuggee_cxxevents ${DBK_W32TESTS}/debuggees/cxxevents.cpp
    ${DBK_W32TESTS}/debuggees/cxxevents_globals.c)
  target_link_libraries(dbk_debuggee_cxxevents PRIVATE debuggerhook)
  target_compile_options(dbk_debuggee_cxxevents PRIVATE -g -O0)
  set_target_properties(dbk_debuggee_cxxevents PROPERTIES
    OUTPUT_NAME cxxevents RUNTIME_OUTPUT_DIRECTORY ${debuggee_dir})
  add_custom_command(OUTPUT ${debuggee_dir}/CxxEventsDebuggee.h
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${DBK_OBJDUMP} -DEXE=$<TARGET_FILE:dbk_debuggee_cxxevents>
            -DOUT=${debuggee_dir}/CxxEventsDebuggee.h
            -DLABELS=_debuggerHookPoint,_cxx_stop
            -P ${DBK_W32TESTS}/DebuggeeLabels.cmake
    DEPENDS dbk_debuggee_cxxevents ${DBK_W32TESTS}/DebuggeeLabels.cmake
    COMMENT "objdump -d of the C++ exception debuggee")
  # A program of the stand-in memory checker (platform/rk32), with RK32.DLL beside it.
  add_executable(dbk_debuggee_rkcheck ${DBK_W32TESTS}/debuggees/rkcheck.c)
  target_compile_options(dbk_debuggee_rkcheck PRIVATE -g -O0)
  target_link_libraries(dbk_debuggee_rkcheck PRIVATE rk32_standin)
  set_target_properties(dbk_debuggee_rkcheck PROPERTIES
    OUTPUT_NAME rkcheck RUNTIME_OUTPUT_DIRECTORY ${debuggee_dir})
  add_custom_command(TARGET dbk_debuggee_rkcheck POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:rk32_standin> ${debuggee_dir}/)
  # A program that loads RK32.DLL at run time, twice.
  add_executable(dbk_debuggee_rkload ${DBK_W32TESTS}/debuggees/rkload.c)
  target_compile_options(dbk_debuggee_rkload PRIVATE -g -O0)
  set_target_properties(dbk_debuggee_rkload PROPERTIES
    OUTPUT_NAME rkload RUNTIME_OUTPUT_DIRECTORY ${debuggee_dir})
  add_dependencies(dbk_debuggee_rkload dbk_debuggee_rkcheck)
  add_custom_command(OUTPUT ${debuggee_dir}/RkCheckDebuggee.h
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${DBK_OBJDUMP} -DEXE=$<TARGET_FILE:dbk_debuggee_rkcheck>
            -DOUT=${debuggee_dir}/RkCheckDebuggee.h
            -DLABELS=_rk_call
            -P ${DBK_W32TESTS}/DebuggeeLabels.cmake
    DEPENDS dbk_debuggee_rkcheck ${DBK_W32TESTS}/DebuggeeLabels.cmake
    COMMENT "objdump -d of the memory-checker debuggee")
  add_custom_command(OUTPUT ${debuggee_dir}/LinesMainDisasm.h
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${DBK_OBJDUMP} -DEXE=$<TARGET_FILE:dbk_debuggee_lines>
            -DOUT=${debuggee_dir}/LinesMainDisasm.h -DFUNCTION=_main
            -P ${DBK_W32TESTS}/DebuggeeDisasm.cmake
    DEPENDS dbk_debuggee_lines ${DBK_W32TESTS}/DebuggeeDisasm.cmake
    COMMENT "objdump -d -M intel of the lines debuggee's main")
  add_custom_target(dbk_debuggee_labels DEPENDS ${debuggee_dir}/RegsDebuggee.h
    ${debuggee_dir}/LinesDebuggee.h ${debuggee_dir}/StepOverDebuggee.h
    ${debuggee_dir}/DataWatchDebuggee.h ${debuggee_dir}/LinesMainDisasm.h
    ${debuggee_dir}/CxxEventsDebuggee.h ${debuggee_dir}/RkCheckDebuggee.h)

  # The kernel debugging real programs, in process (the kernel's classes linked in).
  toolset_add_gtest(dbk_win32_tests
    SOURCES ${DBK_W32TESTS}/DebugSessionTest.cpp
    LIBS dbk_kernel
    TIMEOUT 300)
  add_dependencies(dbk_win32_tests dbk_debuggee_labels dbk_debuggee_loop dbk_debuggee_exceptions dbk_debuggee_stepover
    dbk_debuggee_datawatch dbk_debuggee_spawn dbk_debuggee_rkcheck dbk_debuggee_rkload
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

  # The window-message hook procedures, loaded from the library into a process of their own.
  toolset_add_gtest(dbk_win32_hook_tests
    SOURCES ${DBK_W32TESTS}/HookProcsTest.cpp
    LIBS user32
    TIMEOUT 60)
  add_dependencies(dbk_win32_hook_tests zuvdbk32)
  target_compile_definitions(dbk_win32_hook_tests PRIVATE
    "ZUVDBK32_DLL=\"$<TARGET_FILE_NAME:zuvdbk32>\"")

  # A stand-in JAVAI.DLL sending crafted Java events, and the program that loads it, in a folder
  # of their own (the record is the virtual machine's own source).
  enable_language(ASM)
  set(crafted_dir ${debuggee_dir}/crafted)
  add_library(dbk_debuggee_crafted_javai SHARED ${DBK_W32TESTS}/debuggees/crafted_javai.c
    ${PROJECT_SOURCE_DIR}/platform/javavm/src/DebugRecord.S
    ${DBK_W32TESTS}/debuggees/crafted_javai.def)
  set_target_properties(dbk_debuggee_crafted_javai PROPERTIES PREFIX "" OUTPUT_NAME JAVAI
    SUFFIX ".DLL" RUNTIME_OUTPUT_DIRECTORY ${crafted_dir})
  add_executable(dbk_debuggee_crafted ${DBK_W32TESTS}/debuggees/crafted.c)
  set_target_properties(dbk_debuggee_crafted PROPERTIES OUTPUT_NAME crafted
    RUNTIME_OUTPUT_DIRECTORY ${crafted_dir})
  add_dependencies(dbk_debuggee_crafted dbk_debuggee_crafted_javai)

  # Java programs compiled by kavo -g, debugged through the library as the IDE does it. The test
  # program sits in a folder of its own with the launcher, JAVAI.DLL and classes.zip beside it
  # (the kernel starts the launcher from the folder of the host executable).
  set(java_session_dir ${CMAKE_CURRENT_BINARY_DIR}/java-session)
  toolset_add_gtest(dbk_win32_java_tests
    SOURCES ${DBK_W32TESTS}/JavaSessionTest.cpp
    LIBS ide_standin
    TIMEOUT 600)
  set_target_properties(dbk_win32_java_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${java_session_dir})
  add_dependencies(dbk_win32_java_tests zuvdbk32 xtal32_standin qesdbkjv JAVAI kavo
    dbk_debuggee_crafted)
  target_compile_definitions(dbk_win32_java_tests PRIVATE
    "ZUVDBK32_DLL=\"$<TARGET_FILE_NAME:zuvdbk32>\""
    "JAVA_FIXTURES=\"${DBK_W32TESTS}/java\"" "JAVA_SESSION_WORK=\"${java_session_dir}/work\""
    "KAVO_EXE=\"$<TARGET_FILE:kavo>\"" "KAVO_SDK=\"${KAVO_SDK_DIR}\""
    "CRAFTED_EXE=\"${crafted_dir}/crafted.exe\"")
  add_custom_command(TARGET dbk_win32_java_tests POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:zuvdbk32>
            $<TARGET_FILE:xtal32_standin> $<TARGET_FILE:qesdbkjv> $<TARGET_FILE:JAVAI>
            ${JAVAVM_DIR}/classes.zip ${java_session_dir}/)
  add_custom_command(OUTPUT ${java_session_dir}/work/expected.txt
    COMMAND ${CMAKE_COMMAND} -DJAVAC=${TOOLSET_JAVAC} -DJAVA=${TOOLSET_JAVA}
            -DSRC=${DBK_W32TESTS}/java -DOUT=${java_session_dir}/work
            -P ${DBK_W32TESTS}/JavaExpected.cmake
    DEPENDS ${DBK_W32TESTS}/java/JavaSession.java ${DBK_W32TESTS}/java/Worker.java
            ${DBK_W32TESTS}/JavaExpected.cmake
    COMMENT "the installed JVM's output of the Java session's program")
  add_custom_target(dbk_java_session_expected DEPENDS ${java_session_dir}/work/expected.txt)
  add_dependencies(dbk_win32_java_tests dbk_java_session_expected)
  set_tests_properties(dbk_win32_java_tests PROPERTIES WORKING_DIRECTORY ${java_session_dir})

  # The evaluator library belongs in the folder of whatever holds the kernel.
  add_dependencies(zuvdbk32 xtal32_standin)
  add_custom_command(TARGET zuvdbk32 POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:xtal32_standin>
            $<TARGET_FILE_DIR:zuvdbk32>/)
  add_custom_command(TARGET dbk_win32_tests POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:xtal32_standin>
            $<TARGET_FILE_DIR:dbk_win32_tests>/)
endif()
