# Compiles one program folder with kavo and with javac --release 7, runs both class sets with
# java -Xverify:all and requires the same output and exit status.
# With -DECJ=ecj the program is also compiled by ecj -1.3, whose classes must print the same as
# javac's (unless the folder holds ECJ_DIFFERS, which says why ecj's classes behave otherwise).
# -DKAVO=kavo [-DEMULATOR=wine-run] -DJAVA=java -DJAVAC=javac [-DECJ=ecj] -DSDK=<build>/sdk -DPROGRAM=folder -DWORK=scratch folder
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/kavo ${WORK}/javac ${WORK}/ecj)
file(GLOB_RECURSE sources RELATIVE ${PROGRAM} ${PROGRAM}/*.java)
list(SORT sources)
if(NOT sources)
  message(FATAL_ERROR "no .java file in ${PROGRAM}")
endif()
if(NOT EXISTS ${SDK}/lib/classes.zip)
  message(FATAL_ERROR "the class library ${SDK}/lib/classes.zip was not generated")
endif()

# kavo finds the class library through JAVA_HOME (its default class path); the sources are
# compiled from their folder so that the class path's "." is the program itself.
# Under Wine the sources in subfolders (packages) are named with Windows separators.
set(kavo_sources ${sources})
if(EMULATOR)
  string(REPLACE "/" "\\" kavo_sources "${sources}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env JAVA_HOME=${SDK} --unset=CLASSPATH
    ${EMULATOR} ${KAVO} -quiet -d ${WORK}/kavo ${kavo_sources}
  WORKING_DIRECTORY ${PROGRAM}
  OUTPUT_VARIABLE kavo_out ERROR_VARIABLE kavo_err RESULT_VARIABLE kavo_status)
if(NOT kavo_status EQUAL 0)
  message(FATAL_ERROR "kavo failed (status ${kavo_status}):\n${kavo_out}${kavo_err}")
endif()
execute_process(COMMAND ${JAVAC} --release 7 -nowarn -d ${WORK}/javac ${sources}
  WORKING_DIRECTORY ${PROGRAM}
  OUTPUT_VARIABLE javac_out ERROR_VARIABLE javac_err RESULT_VARIABLE javac_status)
if(NOT javac_status EQUAL 0)
  message(FATAL_ERROR "javac failed (status ${javac_status}):\n${javac_out}${javac_err}")
endif()

set(sides kavo javac)
if(ECJ AND NOT EXISTS ${PROGRAM}/ECJ_DIFFERS)
  execute_process(COMMAND ${ECJ} -1.3 -nowarn -d ${WORK}/ecj ${sources}
    WORKING_DIRECTORY ${PROGRAM}
    OUTPUT_VARIABLE ecj_out ERROR_VARIABLE ecj_err RESULT_VARIABLE ecj_status)
  if(NOT ecj_status EQUAL 0)
    message(FATAL_ERROR "ecj failed (status ${ecj_status}):\n${ecj_out}${ecj_err}")
  endif()
  list(APPEND sides ecj)
endif()

foreach(side ${sides})
  execute_process(COMMAND ${JAVA} -Xverify:all -cp ${WORK}/${side} Main
    WORKING_DIRECTORY ${PROGRAM}
    OUTPUT_VARIABLE ${side}_run ERROR_VARIABLE ${side}_run_err RESULT_VARIABLE ${side}_run_status)
  file(WRITE ${WORK}/${side}.out "${${side}_run}")
endforeach()

# Verification errors go to standard error: any output there from the kavo classes that the
# javac classes do not give is a failure too.
string(REGEX REPLACE "[^\n]*warning: \\[options\\][^\n]*\n" "" kavo_run_err "${kavo_run_err}")
if(NOT kavo_run_status STREQUAL javac_run_status)
  message(FATAL_ERROR "exit status: kavo's classes ${kavo_run_status}, javac's "
    "${javac_run_status}\nstdout:\n${kavo_run}\nstderr:\n${kavo_run_err}")
endif()
if(NOT kavo_run STREQUAL javac_run)
  message(FATAL_ERROR "output differs (${WORK}/kavo.out, ${WORK}/javac.out)\nkavo's classes:\n"
    "${kavo_run}\njavac's classes:\n${javac_run}\nstderr:\n${kavo_run_err}")
endif()
if(NOT kavo_run_err STREQUAL javac_run_err)
  message(FATAL_ERROR "standard error differs\nkavo's classes:\n${kavo_run_err}\n"
    "javac's classes:\n${javac_run_err}")
endif()
list(FIND sides ecj ecj_index)
if(ecj_index GREATER -1)
  if(NOT ecj_run_status STREQUAL javac_run_status OR NOT ecj_run STREQUAL javac_run)
    message(FATAL_ERROR "the references differ (${WORK}/ecj.out, ${WORK}/javac.out): ecj's "
      "classes, status ${ecj_run_status}:\n${ecj_run}\njavac's classes, status "
      "${javac_run_status}:\n${javac_run}")
  endif()
endif()
