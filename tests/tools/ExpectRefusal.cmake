# Runs a tool that must refuse its input: cmake -DPROGRAM=<tool> -DINPUT=<file>
# -DOUTPUT=<file> -DEXPECT=<regex> -P ExpectRefusal.cmake. Passes when the tool
# exits non-zero, its error output matches EXPECT and OUTPUT was not written.
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${PROGRAM} ${INPUT} ${OUTPUT} RESULT_VARIABLE result ERROR_VARIABLE errors)
if(result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} accepted ${INPUT}")
endif()
if(NOT errors MATCHES "${EXPECT}")
    message(FATAL_ERROR "unexpected message: ${errors}")
endif()
if(EXISTS ${OUTPUT})
    message(FATAL_ERROR "${OUTPUT} was written")
endif()
