# quoral_other_copy(target): the test can start other copies of the program as real processes of
# their own (see OtherCopy.h), built from the program's own classes.
function(quoral_other_copy target)
  if(NOT TARGET quoral_other_copy)
    add_executable(quoral_other_copy ${PROJECT_SOURCE_DIR}/tests/support/OtherCopyMain.cpp)
    set_target_properties(quoral_other_copy PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
    target_link_libraries(quoral_other_copy PRIVATE quoral_db quoral_modelcore quoral_framework Qt6::Core)
    target_compile_definitions(quoral_other_copy PRIVATE QUORAL_BIN_DIR="${QUORAL_BIN_DIR}")
  endif()
  target_compile_definitions(${target} PRIVATE QUORAL_OTHER_COPY="$<TARGET_FILE:quoral_other_copy>")
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_dependencies(${target} quoral_other_copy xlsgen)
endfunction()
