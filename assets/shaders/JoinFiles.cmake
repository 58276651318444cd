# cmake -DINPUTS=<file>|<file>... -DOUTPUT=<file> -P JoinFiles.cmake
# Writes the input files one after another into the output file: a technique
# file made of an opening several programs share and the program's own part.
string(REPLACE "|" ";" inputs "${INPUTS}")
file(WRITE "${OUTPUT}" "")
foreach(input IN LISTS inputs)
    file(READ "${input}" text)
    file(APPEND "${OUTPUT}" "${text}")
endforeach()
