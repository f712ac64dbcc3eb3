# One timed fuzz run: cmake -DFUZZER=... -DSEEDS=... -DFOUND=... -DARTIFACTS=... -DSECONDS=... -P run_fuzz.cmake
# The seeds are only read; new inputs go to FOUND, emptied first.
file(REMOVE_RECURSE "${FOUND}")
file(MAKE_DIRECTORY "${FOUND}")
execute_process(
  COMMAND "${FUZZER}" -max_total_time=${SECONDS} -print_final_stats=1
          -artifact_prefix=${ARTIFACTS} "${FOUND}" "${SEEDS}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} ended with ${result}")
endif()
