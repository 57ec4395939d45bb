# Standard, warnings and sanitizers shared by every target of the project.
function(q7_target_settings target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(Q7_SANITIZE)
    string(REPLACE ";" "," _san "${Q7_SANITIZE}")
    target_compile_options(${target} PUBLIC -fsanitize=${_san} -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=${_san})
    get_target_property(_type ${target} TYPE)
    if(_type STREQUAL "EXECUTABLE" AND "address" IN_LIST Q7_SANITIZE)
      target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/SanitizerDefaults.cpp)
    endif()
  endif()
  if(Q7_UNITY_BATCH GREATER 1)
    # At the end of the folder, once every source of the target has been added.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL q7_unity_batches [[${target}]])")
  endif()
endfunction()

# Compiles the target's C++ sources Q7_UNITY_BATCH at a time: each batch is one generated source
# that includes its members by their path from the repository root (found through the root include
# folder), so that its text, and with it the compiler cache's key, is the same in every checkout. A
# batch member stays a source of the target, marked not to be compiled on its own. Left out: sources
# generated in the build folder, sources with compile settings of their own, sources marked
# SKIP_UNITY_BUILD_INCLUSION, and targets whose sources Qt's moc reads.
function(q7_unity_batches target)
  get_target_property(automoc ${target} AUTOMOC)
  if(automoc)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(members "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${path} NORMALIZE generated)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${path} NORMALIZE in_tree)
    # The sanitizer defaults come only with the address sanitizer: batched, they would shift the
    # batches after them, and each preset would put other files together than the one CI builds.
    if(generated OR NOT in_tree OR path STREQUAL "${PROJECT_SOURCE_DIR}/cmake/SanitizerDefaults.cpp")
      continue()
    endif()
    get_source_file_property(skip ${path} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(options ${path} TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
    get_source_file_property(definitions ${path} TARGET_DIRECTORY ${target} COMPILE_DEFINITIONS)
    if(skip OR options OR definitions)
      continue()
    endif()
    list(APPEND members ${path})
  endforeach()
  # A source named twice is compiled once, as without batches.
  list(REMOVE_DUPLICATES members)
  # The clang pass batches the other way round: a file that leans on a header one of the files
  # before it in a batch included has other files before it there, and fails in one of the builds.
  if(Q7_UNITY_ORDER STREQUAL "reverse")
    list(REVERSE members)
  endif()
  list(LENGTH members count)
  set(batches "")
  set(content "")
  set(size 0)
  set(index 0)
  foreach(path IN LISTS members)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
    string(APPEND content "#include \"${relative}\"\n")
    set_source_files_properties(${path} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    math(EXPR size "${size} + 1")
    math(EXPR index "${index} + 1")
    if(size EQUAL Q7_UNITY_BATCH OR index EQUAL count)
      list(LENGTH batches batch)
      set(output ${binary_dir}/${target}-batches/batch-${batch}.cpp)
      file(GENERATE OUTPUT ${output} CONTENT "${content}")
      list(APPEND batches ${output})
      set(content "")
      set(size 0)
    endif()
  endforeach()
  if(batches)
    target_sources(${target} PRIVATE ${batches})
    # A test fixture in a file's anonymous namespace, derived from by a test class outside it, is
    # what g++ warns of in a header; a batch member is still compiled once, so it is not one here.
    set_source_files_properties(${batches} TARGET_DIRECTORY ${target} PROPERTIES
                                COMPILE_OPTIONS "$<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>")
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# A static library of one subsystem folder; includes are written from the repository root.
function(q7_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  q7_target_settings(${name})
  if(Q7_FUZZ)
    # Coverage counters in every library: a fuzz target sees the code it drives, not only its own file.
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# Absolute paths a test or benchmark program reads, given as NAME value pairs and defined in one
# generated source of the program (declared in tests/support/TestPaths.h): a path compiled into a
# test file would key its compiler cache entry on the checkout's folder.
function(q7_test_paths target)
  set(names ${ARGN})
  list(LENGTH names count)
  math(EXPR odd "${count} % 2")
  if(count EQUAL 0 OR odd)
    message(FATAL_ERROR "q7_test_paths(${target}): give NAME value pairs")
  endif()
  set(content "#include \"tests/support/TestPaths.h\"\n\n")
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR v "${i} + 1")
    list(GET names ${i} name)
    list(GET names ${v} value)
    string(APPEND content "const char* const ${name} = \"${value}\";\n")
  endforeach()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}-paths.cpp)
  file(GENERATE OUTPUT ${source} CONTENT "${content}")
  target_sources(${target} PRIVATE ${source})
endfunction()
