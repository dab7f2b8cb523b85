# Java debugging: the readers of the virtual machine's records (portable, every preset), their
# tests over fake memory images and their fuzz targets; the kernel's Java classes (win32 preset).
set(DBK_JAVA_TESTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/java)

add_library(dbk_java STATIC
  ${DBK_SRC}/ClassFileInfo.cpp
  ${DBK_SRC}/JavaEventCore.cpp
  ${DBK_SRC}/JavaInspector.cpp
  ${DBK_SRC}/JavaLaunchLine.cpp
  ${DBK_SRC}/JavaLineBkPt.cpp
  ${DBK_SRC}/JavaMemory.cpp
  ${DBK_SRC}/JavaNumberText.cpp
  ${DBK_SRC}/JavaStack.cpp
  ${DBK_SRC}/JavaSymbols.cpp
  ${DBK_SRC}/JavaText.cpp
  ${DBK_SRC}/JavaValues.cpp
  ${DBK_SRC}/JvmDebugEvent.cpp)
target_include_directories(dbk_java PUBLIC ${DBK_SRC})

toolset_add_gtest(dbk_java_tests
  SOURCES ${DBK_JAVA_TESTS}/JavaSymbolsTest.cpp ${DBK_JAVA_TESTS}/JavaValuesTest.cpp
          ${DBK_JAVA_TESTS}/JavaStackTest.cpp ${DBK_JAVA_TESTS}/JvmDebugEventTest.cpp
          ${DBK_JAVA_TESTS}/ClassFileInfoTest.cpp ${DBK_JAVA_TESTS}/JavaLaunchLineTest.cpp
          ${DBK_JAVA_TESTS}/JavaTextTest.cpp ${DBK_JAVA_TESTS}/JavaInspectorTest.cpp
          ${DBK_JAVA_TESTS}/JavaEventCoreTest.cpp ${DBK_JAVA_TESTS}/JavaLineBkPtTest.cpp
  LIBS dbk_java javavm_records dbk_w32portable)
target_include_directories(dbk_java_tests PRIVATE ${DBK_JAVA_TESTS})
if(NOT TOOLSET_WIN32)
  # References: javac and javap for class files, Python's list2cmdline for the quoting rules of
  # the run-time library's start-up.
  find_program(DBK_PYTHON3 python3)
  target_compile_definitions(dbk_java_tests PRIVATE
    "DBK_JAVAC=\"${TOOLSET_JAVAC}\"" "DBK_JAVAP=\"${TOOLSET_JAVAP}\""
    "DBK_PYTHON3=\"${DBK_PYTHON3}\"")
endif()

toolset_add_fuzzer(dbk_java_memory_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/java_memory_fuzz.cpp
  LIBS dbk_java
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/java_memory)
toolset_add_fuzzer(dbk_classfileinfo_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/classfileinfo_fuzz.cpp
  LIBS dbk_java
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/classfileinfo)
