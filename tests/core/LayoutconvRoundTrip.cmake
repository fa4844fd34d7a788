# Script mode: converts INPUT to the binary form and back with TOOL, and
# fails unless the text comes back identical.
execute_process(COMMAND ${TOOL} --binary ${INPUT} ${WORK}/roundtrip.plf RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "layoutconv --binary failed")
endif()
execute_process(COMMAND ${TOOL} --text ${WORK}/roundtrip.plf ${WORK}/roundtrip.txt RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "layoutconv --text failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${INPUT} ${WORK}/roundtrip.txt RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the layout did not come back identical")
endif()
