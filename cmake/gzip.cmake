# cmake -DINPUT=file -DOUTPUT=file.gz -P gzip.cmake: the file compressed the way Debian wants its
# manual pages and changelogs (best compression, no name or time stamp inside).
execute_process(COMMAND gzip -9nc "${INPUT}" OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "gzip failed on ${INPUT}")
endif()
