# quoral_refused_processes(target): the test program refuses starts of programs on request (see
# RefusedProcesses.h). Its stand-ins are exported, so that the workbook engine, a library the
# program loads by path, calls them as the program's own code does.
function(quoral_refused_processes target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/RefusedProcesses.cpp)
  foreach(symbol fork vfork execve posix_spawn posix_spawnp)
    target_link_options(${target} PRIVATE "LINKER:--export-dynamic-symbol=${symbol}")
  endforeach()
endfunction()
