# Standard, warnings and sanitizers shared by every target of the project.
function(q7_target_settings target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(Q7_SANITIZE)
    string(REPLACE ";" "," _san "${Q7_SANITIZE}")
    target_compile_options(${target} PUBLIC -fsanitize=${_san} -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=${_san})
  endif()
endfunction()

# A static library of one subsystem folder; includes are written from the repository root.
function(q7_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  q7_target_settings(${name})
endfunction()
