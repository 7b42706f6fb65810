# quoral_held_reader(target): the test can start workbook readers that hold still before they read
# (see cancelarNaLeitura in ProgressProperty.h), through a library preloaded into them.
function(quoral_held_reader target)
  if(NOT TARGET held_reader_preload)
    add_library(held_reader_preload MODULE ${PROJECT_SOURCE_DIR}/tests/support/HeldReaderPreload.cpp)
    if(QUORAL_SANITIZE)
      # Loaded before everything else, it must not need the sanitizers' runtime itself.
      target_compile_options(held_reader_preload PRIVATE -fno-sanitize=all)
      target_link_options(held_reader_preload PRIVATE -fno-sanitize=all)
    endif()
  endif()
  target_compile_definitions(${target} PRIVATE QUORAL_HELD_READER_PRELOAD="$<TARGET_FILE:held_reader_preload>")
  add_dependencies(${target} held_reader_preload)
endfunction()
