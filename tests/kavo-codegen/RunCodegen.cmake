# Compiles one program folder with kavo (with the given flags) and with javac --release 7, runs
# both with java -Xverify:all and requires the same output; with -DOPCODES=1 also compares the
# instructions that kavo chose with javac's (see README.md).
# -DKAVO -DJAVA -DJAVAC -DJAVAP -DSDK -DPROGRAM -DWORK [-DFLAGS=-g] [-DOPCODES=1]
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/kavo ${WORK}/javac)
file(GLOB sources RELATIVE ${PROGRAM} ${PROGRAM}/*.java)
list(SORT sources)
separate_arguments(flags UNIX_COMMAND "${FLAGS}")

execute_process(COMMAND ${CMAKE_COMMAND} -E env JAVA_HOME=${SDK} --unset=CLASSPATH
    ${KAVO} -quiet ${flags} -d ${WORK}/kavo ${sources}
  WORKING_DIRECTORY ${PROGRAM}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "kavo ${FLAGS} failed (status ${status}):\n${out}${err}")
endif()
execute_process(COMMAND ${JAVAC} --release 7 -nowarn -d ${WORK}/javac ${sources}
  WORKING_DIRECTORY ${PROGRAM} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "javac failed:\n${out}${err}")
endif()

foreach(side kavo javac)
  execute_process(COMMAND ${JAVA} -Xverify:all -cp ${WORK}/${side} Main
    WORKING_DIRECTORY ${PROGRAM}
    OUTPUT_VARIABLE ${side}_run ERROR_VARIABLE ${side}_err RESULT_VARIABLE ${side}_status)
  string(REGEX REPLACE "[^\n]*warning: \\[options\\][^\n]*\n" "" ${side}_err "${${side}_err}")
endforeach()
if(NOT kavo_status STREQUAL javac_status OR NOT kavo_run STREQUAL javac_run
   OR NOT kavo_err STREQUAL javac_err)
  message(FATAL_ERROR "kavo ${FLAGS}: the runs differ\nkavo's classes (${kavo_status}):\n"
    "${kavo_run}${kavo_err}\njavac's classes (${javac_status}):\n${javac_run}${javac_err}")
endif()

if(NOT OPCODES)
  return()
endif()

foreach(side kavo javac)
  execute_process(COMMAND ${JAVAP} -c -p -cp ${WORK}/${side} Opcodes
    OUTPUT_VARIABLE ${side}_listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "javap failed on ${side}'s Opcodes")
  endif()
endforeach()

# The instructions of one method of a javap -c listing, without pcs and pool indexes.
function(method_code listing signature result)
  string(FIND "${listing}" "${signature}" at)
  if(at LESS 0)
    message(FATAL_ERROR "no ${signature} in\n${listing}")
  endif()
  string(SUBSTRING "${listing}" ${at} -1 rest)
  string(FIND "${rest}" "\n\n" end)
  if(end LESS 0)
    string(FIND "${rest}" "\n}" end)
  endif()
  string(SUBSTRING "${rest}" 0 ${end} code)
  string(REGEX REPLACE "\n *[0-9]+: " "\n" code "${code}")
  string(REGEX REPLACE "#[0-9]+" "#" code "${code}")
  string(REGEX REPLACE "  +" " " code "${code}")
  set(${result} "${code}" PARENT_SCOPE)
endfunction()

foreach(method "static void constants()" "static int locals(int, int, int, int, int)"
               "static int wide()" "static int calls(Counter)")
  method_code("${kavo_listing}" "${method}" kavo_code)
  method_code("${javac_listing}" "${method}" javac_code)
  if(NOT kavo_code STREQUAL javac_code)
    message(FATAL_ERROR "${method}: kavo's instructions differ from javac's\nkavo:\n"
      "${kavo_code}\njavac:\n${javac_code}")
  endif()
endforeach()

# ldc reaches the pool's first 256 entries, ldc_w the rest.
string(REGEX MATCHALL "ldc(_w)? +#[0-9]+" loads "${kavo_listing}")
set(wide_loads 0)
foreach(load IN LISTS loads)
  string(REGEX MATCH "[0-9]+$" index "${load}")
  if(load MATCHES "^ldc_w")
    math(EXPR wide_loads "${wide_loads} + 1")
    if(index LESS 256)
      message(FATAL_ERROR "ldc_w for pool entry ${index}")
    endif()
  elseif(index GREATER 255)
    message(FATAL_ERROR "ldc for pool entry ${index}")
  endif()
endforeach()
if(wide_loads EQUAL 0)
  message(FATAL_ERROR "no ldc_w in Opcodes.many")
endif()

# The loop longer than 32 KB jumps with goto_w.
execute_process(COMMAND ${JAVAP} -c -p -cp ${WORK}/kavo WideJumps OUTPUT_VARIABLE listing)
if(NOT listing MATCHES "goto_w")
  message(FATAL_ERROR "WideJumps.big has no goto_w:\n${listing}")
endif()
