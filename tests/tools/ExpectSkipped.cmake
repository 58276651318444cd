# Packs a folder holding a dangling link with npkpack: cmake -DPROGRAM=<npkpack>
# -DFOLDER=<scratch folder> -P ExpectSkipped.cmake. Passes when the package is
# written, the exit code is 0 and the link is named on the error output.
file(REMOVE_RECURSE ${FOLDER})
file(WRITE ${FOLDER}/source/kept.txt "kept")
file(CREATE_LINK ${FOLDER}/source/nowhere.txt ${FOLDER}/source/dangling.txt SYMBOLIC)
execute_process(COMMAND ${PROGRAM} ${FOLDER}/source ${FOLDER}/Out.npk RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} failed: ${errors}")
endif()
if(NOT errors MATCHES "npkpack: warning: skipped [^\n]*/dangling\\.txt: a dangling symbolic link")
    message(FATAL_ERROR "the skipped link was not named: ${errors}")
endif()
if(NOT EXISTS ${FOLDER}/Out.npk)
    message(FATAL_ERROR "no package was written")
endif()
file(REMOVE_RECURSE ${FOLDER})
