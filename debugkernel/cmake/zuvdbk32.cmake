# zuvdbk32: the portable support types (all presets) and the kernel DLL (win32 preset).
set(DBK_SRC ${CMAKE_CURRENT_SOURCE_DIR}/src)
set(DBK_TESTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/kernel)

add_library(dbk_support STATIC
  ${DBK_SRC}/AddrValue.cpp
  ${DBK_SRC}/DbkNames.cpp
  ${DBK_SRC}/ErrInfo.cpp
  ${DBK_SRC}/HashBase.cpp
  ${DBK_SRC}/HookForwarder.cpp
  ${DBK_SRC}/HookMsgRecord.cpp
  ${DBK_SRC}/ListLink.cpp
  ${DBK_SRC}/LogEvMgr.cpp
  ${DBK_SRC}/ProgramFile.cpp
  ${DBK_SRC}/RegNumbers.cpp
  ${DBK_SRC}/SegArray.cpp
  ${DBK_SRC}/StringPool.cpp
  ${DBK_SRC}/StubEvaluator.cpp
  ${DBK_SRC}/WMHookUsers.cpp)
target_include_directories(dbk_support PUBLIC ${DBK_SRC})

toolset_add_gtest(dbk_support_tests
  SOURCES ${DBK_TESTS}/SupportTypesTest.cpp ${DBK_TESTS}/NamesTest.cpp
          ${DBK_TESTS}/ProgramFileTest.cpp ${DBK_TESTS}/ResultTest.cpp
          ${DBK_TESTS}/StubEvaluatorTest.cpp ${DBK_TESTS}/LogEvMgrTest.cpp
          ${DBK_TESTS}/EventWaitTest.cpp ${DBK_TESTS}/WMHooksTest.cpp
          ${DBK_TESTS}/RedirectedEventTest.cpp
  LIBS dbk_support)

toolset_add_fuzzer(dbk_progfile_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/progfile_fuzz.cpp
  LIBS dbk_support
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/progfile)

toolset_add_fuzzer(dbk_logev_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/logev_fuzz.cpp
  LIBS dbk_support
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/logev)

if(TOOLSET_WIN32)
  # The kernel proper as a static library, so in-process tests can drive its classes directly.
  add_library(dbk_kernel STATIC
    ${DBK_SRC}/ApiThreadBlocked.cpp
    ${DBK_SRC}/ContinueParms.cpp
    ${DBK_SRC}/DbgEvThread.cpp
    ${DBK_SRC}/DbkAssert.cpp
    ${DBK_SRC}/EvHndlr.cpp
    ${DBK_SRC}/IDbk.cpp
    ${DBK_SRC}/IDisasm.cpp
    ${DBK_SRC}/IInspect.cpp
    ${DBK_SRC}/IProc.cpp
    ${DBK_SRC}/ISymTab.cpp
    ${DBK_SRC}/IThread.cpp
    ${DBK_SRC}/SynchWindow.cpp
    ${DBK_SRC}/W32EvThread.cpp
    ${DBK_SRC}/WMHooks.cpp)
  target_link_libraries(dbk_kernel PUBLIC dbk_support dbk_disasm user32)

  add_library(zuvdbk32 SHARED ${DBK_SRC}/DbkEntry.cpp ${DBK_SRC}/HookProcs.cpp
    ${DBK_SRC}/zuvdbk32.def)
  target_link_libraries(zuvdbk32 PRIVATE dbk_kernel)
  set_target_properties(zuvdbk32 PROPERTIES PREFIX "" OUTPUT_NAME zuvdbk32)

  # In-process tests of the kernel's classes.
  toolset_add_gtest(dbk_kernel_tests
    SOURCES ${DBK_TESTS}/KernelObjectTest.cpp ${DBK_TESTS}/InterfaceClassesTest.cpp
            ${DBK_TESTS}/EventThreadTest.cpp
    LIBS dbk_kernel)

  # The IDE's view: the DLL loaded by the stand-in driver, called through its tables.
  toolset_add_gtest(dbk_ide_tests
    SOURCES ${DBK_TESTS}/IdeDriverTest.cpp ${DBK_TESTS}/SlotProbeTest.cpp
    LIBS ide_standin)
  add_dependencies(dbk_ide_tests zuvdbk32)
  target_compile_definitions(dbk_ide_tests PRIVATE "ZUVDBK32_DLL=\"$<TARGET_FILE_NAME:zuvdbk32>\"")

  # The export table as GNU objdump shows it: undecorated names at their ordinals.
  add_test(NAME dbk_exports
    COMMAND ${CMAKE_COMMAND} -DDLL=$<TARGET_FILE:zuvdbk32> -P ${DBK_TESTS}/CheckExports.cmake)
endif()
