# Test helpers: GoogleTest in both configurations, Wine for the win32 tree, libFuzzer targets.
include_guard()

if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  # GoogleTest built from Debian's sources with the mingw toolchain.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  set(TOOLSET_GTEST_LIBS gtest_main gmock)
  set(TOOLSET_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  # Wine runs 32-bit x86 code; a kernel without 32-bit user mode (some virtual machines) refuses
  # its loader with "Exec format error". There every test that needs Wine is disabled, loudly,
  # instead of failing for a reason that has nothing to do with the code under test.
  execute_process(COMMAND wine --version RESULT_VARIABLE wine_status
    OUTPUT_VARIABLE wine_version ERROR_VARIABLE wine_error
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
  if(wine_status EQUAL 0)
    set(TOOLSET_WINE_RUNS ON CACHE INTERNAL "")
    message(STATUS "Wine: ${wine_version}")
  else()
    set(TOOLSET_WINE_RUNS OFF CACHE INTERNAL "")
    message(WARNING "Wine cannot run on this machine (${wine_error}): every test that runs a "
      "Windows program is disabled in this tree. Run them on a machine that executes 32-bit code.")
  endif()
  add_test(NAME wine_prefix COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-prefix ${TOOLSET_WINEPREFIX})
  set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wineprefix TIMEOUT 300)
  # The prefix's server stays up for the whole run (see scripts/wine-prefix); this ends it.
  add_test(NAME wine_server_stop COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-server-stop ${TOOLSET_WINEPREFIX})
  set_tests_properties(wine_server_stop PROPERTIES FIXTURES_CLEANUP wineprefix TIMEOUT 60)
  if(NOT TOOLSET_WINE_RUNS)
    set_tests_properties(wine_prefix wine_server_stop PROPERTIES DISABLED TRUE)
  endif()
else()
  find_package(GTest REQUIRED)
  include(GoogleTest)
  set(TOOLSET_GTEST_LIBS GTest::gtest_main GTest::gmock)
endif()

# Gives a test the build tree's Wine prefix (win32 tree only).
function(toolset_wine_env test)
  if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED wineprefix)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
      "WINEPREFIX=${TOOLSET_WINEPREFIX}" "WINEARCH=win32" "WINEDEBUG=-all")
    if(NOT TOOLSET_WINE_RUNS)
      set_property(TEST ${test} PROPERTY DISABLED TRUE)
    endif()
  endif()
endfunction()

# toolset_add_gtest(name SOURCES ... [LIBS ...] [TIMEOUT s])
# Natively every test case becomes a CTest test; under Wine the whole program is one test,
# since each Wine process costs about half a second.
function(toolset_add_gtest name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ${TOOLSET_GTEST_LIBS})
  if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    toolset_wine_env(${name})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES TIMEOUT ${T_TIMEOUT})
  endif()
endfunction()

# toolset_add_fuzzer(name SOURCES ... [LIBS ...] [CORPUS dir...] [SECONDS n])
# Built only in the sanitizer tree with clang; the CTest case runs it briefly over its seeds.
function(toolset_add_fuzzer name)
  if(NOT TOOLSET_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "SECONDS" "CORPUS;SOURCES;LIBS" ${ARGN})
  if(NOT F_SECONDS)
    set(F_SECONDS 20)
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  file(MAKE_DIRECTORY ${work})
  set(dirs ${work})
  if(F_CORPUS)
    list(APPEND dirs ${F_CORPUS})
  endif()
  add_test(NAME ${name} COMMAND ${name} -max_total_time=${F_SECONDS} -rss_limit_mb=2048
    -print_final_stats=1 ${dirs})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()
