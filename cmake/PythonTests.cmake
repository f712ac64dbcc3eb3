# The Python unittest tests of a folder, found in its test_*.py modules rather
# than listed by hand, so that a new module or class cannot be left out.
#
# add_python_tests(label timeout environment
#                  [MODULES name...] [BY_METHOD module.Class...]
#                  [WHOLE_MODULE name...] [PYTHON executable])
#
# Registers each test case class of the modules as the test
# label.module.Class, with the label, the timeout (s) and the environment
# ("NAME=value;..."). MODULES names the modules this call takes (without .py);
# without it, the call takes every test_*.py of the folder that no earlier
# call took. A class after BY_METHOD is registered once per test method
# instead (label.module.Class.test_x), so its tests run side by side and each
# gets the timeout; a module after WHOLE_MODULE is one test (label.module), for
# modules that share one costly fixture among their classes. PYTHON is the
# interpreter (default: Python3_EXECUTABLE).
#
# Each test runs through run_python_tests.py, which exits with
# SNMPCFG_PYTHON_TEST_SKIPPED when a test was skipped: ctest then reports it as skipped, not passed. At the end of the
# folder, a test_*.py module that no call took stops the configure.

set(SNMPCFG_PYTHON_TEST_NAMES ${CMAKE_CURRENT_LIST_DIR}/python_test_names.py)
set(SNMPCFG_PYTHON_TEST_RUNNER ${CMAKE_CURRENT_LIST_DIR}/run_python_tests.py)
set(SNMPCFG_PYTHON_TEST_SKIPPED 77)

function(add_python_tests label timeout environment)
  cmake_parse_arguments(PARSE_ARGV 3 ARG "" "PYTHON" "MODULES;BY_METHOD;WHOLE_MODULE")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "add_python_tests: unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_PYTHON)
    set(ARG_PYTHON ${Python3_EXECUTABLE})
  endif()

  _snmpcfg_python_modules(modules)
  get_directory_property(taken SNMPCFG_PYTHON_MODULES_TAKEN)
  if(NOT ARG_MODULES)
    set(ARG_MODULES ${modules})
    if(taken)
      list(REMOVE_ITEM ARG_MODULES ${taken})
    endif()
  endif()
  foreach(module IN LISTS ARG_MODULES)
    if(module IN_LIST taken)
      message(FATAL_ERROR "add_python_tests: ${module} is taken by an earlier call")
    endif()
  endforeach()
  if(NOT taken)
    cmake_language(DEFER CALL _snmpcfg_python_modules_all_taken)
  endif()
  set_property(DIRECTORY APPEND PROPERTY SNMPCFG_PYTHON_MODULES_TAKEN ${ARG_MODULES})

  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${SNMPCFG_PYTHON_TEST_NAMES} ${CMAKE_CURRENT_SOURCE_DIR}
      --modules ${ARG_MODULES} --by-method ${ARG_BY_METHOD} --whole-module ${ARG_WHOLE_MODULE}
    OUTPUT_VARIABLE names ERROR_VARIABLE why RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed)
    message(FATAL_ERROR "add_python_tests(${label}): ${why}")
  endif()
  string(REPLACE "\n" ";" names "${names}")

  foreach(test IN LISTS names)
    add_test(NAME ${label}.${test}
      COMMAND ${ARG_PYTHON} ${SNMPCFG_PYTHON_TEST_RUNNER} ${SNMPCFG_PYTHON_TEST_SKIPPED} ${test}
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    set_tests_properties(${label}.${test} PROPERTIES
      ENVIRONMENT "${environment};PYTHONDONTWRITEBYTECODE=1"
      TIMEOUT ${timeout} LABELS ${label} SKIP_RETURN_CODE ${SNMPCFG_PYTHON_TEST_SKIPPED})
  endforeach()
endfunction()

# The folder's test modules; a new or changed Python file configures again,
# since a base class may live in a helper module.
function(_snmpcfg_python_modules result)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.py)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${sources} ${SNMPCFG_PYTHON_TEST_NAMES})
  set(modules)
  foreach(source IN LISTS sources)
    get_filename_component(module ${source} NAME_WE)
    if(module MATCHES "^test_")
      list(APPEND modules ${module})
    endif()
  endforeach()
  set(${result} ${modules} PARENT_SCOPE)
endfunction()

function(_snmpcfg_python_modules_all_taken)
  _snmpcfg_python_modules(modules)
  get_directory_property(taken SNMPCFG_PYTHON_MODULES_TAKEN)
  if(taken)
    list(REMOVE_ITEM modules ${taken})
  endif()
  if(modules)
    list(JOIN modules " " modules)
    message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: no add_python_tests takes ${modules}")
  endif()
endfunction()
