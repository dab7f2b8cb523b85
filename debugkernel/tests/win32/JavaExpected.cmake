# What the installed JVM prints for the Java session's program: compiled by javac, run by java;
# its exit code (System.exit's value) is not a failure here.
# -DJAVAC= -DJAVA= -DSRC=<fixture dir> -DOUT=<work dir>
file(MAKE_DIRECTORY ${OUT}/jvm)
execute_process(COMMAND ${JAVAC} -d ${OUT}/jvm ${SRC}/JavaSession.java ${SRC}/Worker.java
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "javac failed on the Java session's program")
endif()
execute_process(COMMAND ${JAVA} -Xverify:all -cp ${OUT}/jvm JavaSession
  OUTPUT_FILE ${OUT}/expected.txt RESULT_VARIABLE rc)
if(NOT rc EQUAL 5)
  message(FATAL_ERROR "the JVM ended the Java session's program with ${rc}, not 5")
endif()
