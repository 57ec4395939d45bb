# Registers a test program's tests with ctest one suite at a time: every suite runs in one process
# (`Suite.*`), since starting a sanitized test program costs more than most of its tests. A suite
# made by a parameterized instantiation (its name holds a '/') keeps one process per test: those
# are the long, sharded ones that gain from running side by side.
#
# Run by ctest (script mode) before the tests, with TEST_EXECUTABLE, TEST_WORKING_DIR, TEST_LABEL,
# TEST_ENVIRONMENT (a list) and CTEST_FILE set; lists the tests again only when the program is newer
# than the file it wrote last time.

function(q7_write_suite_tests)
  execute_process(
    COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${TEST_WORKING_DIR}"
    TIMEOUT 300
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}\n${errors}")
  endif()

  set(properties " WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==] LABELS [==[${TEST_LABEL}]==]")
  if(TEST_ENVIRONMENT)
    string(APPEND properties " ENVIRONMENT [==[${TEST_ENVIRONMENT}]==]")
  endif()
  set(script "")
  set(suite "")
  set(sharded_suites "")
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE " *#.*$" "" line "${line}")
    if(line STREQUAL "")
      continue()
    endif()
    if(line MATCHES "^  +(.+)$")
      # A test of the current suite.
      set(test "${CMAKE_MATCH_1}")
      if(NOT suite MATCHES "/" OR test MATCHES "^DISABLED_" OR suite MATCHES "^DISABLED_")
        continue()
      endif()
      if(TEST_SHARDS)
        list(APPEND sharded_suites "${suite}.*")
        continue()
      endif()
      set(name "${suite}.${test}")
      string(APPEND script "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${name}]==])\n")
      string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==])\n")
    elseif(line MATCHES "^([^ ].*)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      if(suite MATCHES "/" OR suite MATCHES "^DISABLED_")
        continue()
      endif()
      set(name "${suite}")
      string(APPEND script "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n")
    else()
      continue()
    endif()
    string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES${properties})\n")
  endforeach()
  if(sharded_suites)
    get_filename_component(program "${TEST_EXECUTABLE}" NAME)
    list(REMOVE_DUPLICATES sharded_suites)
    string(REPLACE ";" ":" filter "${sharded_suites}")
    math(EXPR last "${TEST_SHARDS} - 1")
    foreach(shard RANGE ${last})
      set(name "${program}/shard-${shard}")
      set(environment ${TEST_ENVIRONMENT} GTEST_TOTAL_SHARDS=${TEST_SHARDS} GTEST_SHARD_INDEX=${shard})
      string(APPEND script "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n")
      string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==] LABELS [==[${TEST_LABEL}]==] ENVIRONMENT [==[${environment}]==])\n")
    endforeach()
  endif()
  file(WRITE "${CTEST_FILE}" "${script}")
endfunction()

if(NOT EXISTS "${CTEST_FILE}" OR NOT "${CTEST_FILE}" IS_NEWER_THAN "${TEST_EXECUTABLE}" OR
   NOT "${CTEST_FILE}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}" OR
   NOT "${CTEST_FILE}" IS_NEWER_THAN "${CMAKE_PARENT_LIST_FILE}")
  q7_write_suite_tests()
endif()
include("${CTEST_FILE}")
