# quoral_disk_faults(target): the test program answers its writes under a folder with the faults
# of a full or failing disk on request, and permissions bind it as they bind a user (see
# DiskFaults.h). Its stand-ins are exported, so that the shared libraries (SQLite, Qt, the
# workbook engine and writer) call them as the program's own code does.
function(quoral_disk_faults target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/DiskFaults.cpp)
  foreach(symbol write pwrite pwrite64 writev sendfile copy_file_range
                 fwrite fputc putc fputs fprintf vfprintf __fprintf_chk __vfprintf_chk fflush fclose
                 fsync fdatasync close ftruncate ftruncate64 truncate fallocate posix_fallocate
                 rename renameat renameat2 link linkat)
    target_link_options(${target} PRIVATE "LINKER:--export-dynamic-symbol=${symbol}")
  endforeach()
endfunction()
