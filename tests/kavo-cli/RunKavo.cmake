# Runs kavo once and compares its standard output byte for byte and its exit status.
# -DKAVO=program [-DEMULATOR=wine-run] -DARGS=a|b -DWORKDIR=dir -DEXPECTED=file -DSTATUS=n -DOUT=file
# [-DKEEP=regex]: only the output lines that match are compared (for output with timings).
# [-DABSENT=file]: a file (relative to WORKDIR) that must not exist after the run.
string(REPLACE "|" ";" args "${ARGS}")
if(ABSENT)
  file(REMOVE ${WORKDIR}/${ABSENT})
endif()
set(command ${KAVO})
if(EMULATOR)
  set(command ${EMULATOR} ${KAVO})
endif()
execute_process(COMMAND ${command} ${args}
  WORKING_DIRECTORY ${WORKDIR}
  OUTPUT_FILE ${OUT}
  RESULT_VARIABLE status)
if(NOT "${status}" STREQUAL "${STATUS}")
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}")
endif()
# The work folder's path stands as <work>, so expected texts do not depend on the build tree.
file(READ ${OUT} printed)
string(REPLACE "${WORKDIR}/" "<work>/" printed "${printed}")
file(WRITE ${OUT} "${printed}")
if(KEEP)
  file(STRINGS ${OUT} lines REGEX "${KEEP}")
  list(JOIN lines "\n" kept)
  file(WRITE ${OUT} "${kept}\n")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${EXPECTED} RESULT_VARIABLE differ)
if(differ)
  file(READ ${OUT} got)
  message(FATAL_ERROR "output differs from ${EXPECTED}; got:\n${got}")
endif()
if(ABSENT AND EXISTS ${WORKDIR}/${ABSENT})
  message(FATAL_ERROR "${ABSENT} was written")
endif()
