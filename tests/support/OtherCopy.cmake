# quoral_other_copy(target): the test can start other copies of the program as real processes of
# their own (see OtherCopy.h), built from the program's own classes, each on a share as the test
# makes it (ShareFaults.h).
function(quoral_other_copy target)
  if(NOT TARGET quoral_other_copy)
    add_executable(quoral_other_copy ${PROJECT_SOURCE_DIR}/tests/support/OtherCopyMain.cpp)
    set_target_properties(quoral_other_copy PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
    target_link_libraries(quoral_other_copy PRIVATE quoral_db quoral_exchange quoral_modelcore quoral_framework Qt6::Widgets)
    target_compile_definitions(quoral_other_copy PRIVATE QUORAL_BIN_DIR="${QUORAL_BIN_DIR}")
  endif()
  if(NOT TARGET share_faults_preload)
    add_library(share_faults_preload MODULE ${PROJECT_SOURCE_DIR}/tests/support/ShareFaultsPreload.cpp)
    target_link_libraries(share_faults_preload PRIVATE ${CMAKE_DL_LIBS})
    set_target_properties(share_faults_preload PROPERTIES AUTOMOC OFF)
    if(QUORAL_SANITIZE)
      # Loaded before everything else, it must not need the sanitizers' runtime itself.
      target_compile_options(share_faults_preload PRIVATE -fno-sanitize=all)
      target_link_options(share_faults_preload PRIVATE -fno-sanitize=all)
    endif()
  endif()
  target_compile_definitions(${target} PRIVATE QUORAL_OTHER_COPY="$<TARGET_FILE:quoral_other_copy>"
                                               QUORAL_SHARE_FAULTS_PRELOAD="$<TARGET_FILE:share_faults_preload>")
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_dependencies(${target} quoral_other_copy share_faults_preload xlsgen)
endfunction()
