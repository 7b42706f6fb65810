// The disk as it may be, for the writes of this test process under one folder: full (ENOSPC),
// failing (EIO), or filling up in the middle of a write (a short write, then full). While a guard
// lives, the write-like calls on files under its folder are counted, from 1, and the one chosen
// (and, for Span::From, every later one) is answered with the fault. Calls on other files, and
// every call while no guard lives, go ahead untouched.
//
// The write-like calls (every one counts, the program's own, Qt's, SQLite's and the workbook
// writer's alike, on any thread):
//   data      write, pwrite, pwrite64, writev, sendfile, copy_file_range        (a short write: half)
//             fwrite, fputs, fputc, putc, fprintf, vfprintf and their _chk forms (a short write: half
//             of fwrite's items; the others fail whole), with the stream's error flag set
//   syncing   fsync, fdatasync, fflush, fclose (a failed flush drops what the stream held; fclose
//             still closes), close of a file open for writing (the descriptor is freed, as Linux
//             frees it, and the call fails)
//   sizing    ftruncate, ftruncate64, truncate, fallocate, posix_fallocate
//   naming    rename, renameat, renameat2, link, linkat (either name under the folder)
// SQLite answers a faulted write with SQLITE_FULL (ENOSPC, a short write) or SQLITE_IOERR (EIO).
// With QUORAL_DISK_FAULTS_LOG set in the environment, each counted call is written to the
// standard error ("disk call 23: write /tmp/x/fotos/1_Apto_F1.png"), to see which write a fault hit.
//
// Permissions bind this process as they bind a user without rights, also when the tests run as
// the superuser: the test executable drops the capabilities that override them when it starts.
// ReadOnlyPath takes the write permissions of a file or folder away for its lifetime.
//
// The test executable compiles DiskFaults.cpp, whose functions stand before the system's (and the
// sanitizers'), and exports them so that the shared libraries call them too:
//   include(${PROJECT_SOURCE_DIR}/tests/support/DiskFaults.cmake)
//   quoral_disk_faults(my_tests)
//
//   {
//       DiskFaults full(dir.toStdString(), DiskFaults::Fault::NoSpace, 3); // 3rd write on: disk full
//       runTheRoute();
//       EXPECT_TRUE(full.hit());
//   }
//
//   // The property: the route with each fault at its 1st write, its 2nd, ... until it ends first.
//   forEachDiskFault(dir.toStdString(),
//       [&] { freshCopyOfTheFiles(); },                       // before each run, no fault
//       [&](const DiskFaultRun& run) { runTheRoute(); },      // under the fault
//       [&](const DiskFaultRun& run) {                        // after it, no fault
//           SCOPED_TRACE(run.what);
//           checkWhatTheRouteLeft(run.at == 0);               // at == 0: the run with no fault
//       });
#pragma once

#include <functional>
#include <string>
#include <vector>

class DiskFaults {
public:
    enum class Fault {
        NoSpace,    // ENOSPC: the disk is full
        IoError,    // EIO: the disk failed to write
        ShortWrite, // the call writes half of what it was given and says so; with Span::From the
                    // calls after it find the disk full (ENOSPC)
    };
    enum class Span {
        Only, // the chosen call alone; the ones after it go ahead (a transient fault)
        From, // the chosen call and every later one (a disk that stays full or broken)
    };

    // Counts the write-like calls under `folder` (an existing folder, at any depth below it),
    // answering none with a fault.
    explicit DiskFaults(const std::string& folder);
    // Counts them and answers call number `at` (from 1) with `fault`; 0 answers none.
    DiskFaults(const std::string& folder, Fault fault, int at, Span span = Span::From);
    ~DiskFaults();
    DiskFaults(const DiskFaults&) = delete;
    DiskFaults& operator=(const DiskFaults&) = delete;

    // The write-like calls under the folder so far, the faulted ones included.
    int calls() const;
    // How many of them were answered with the fault; hit() when any was (the run reached `at`).
    int faults() const;
    bool hit() const { return faults() > 0; }
};

// A fault and how long it lasts: one of the kinds a property walks.
struct DiskFaultKind {
    DiskFaults::Fault fault;
    DiskFaults::Span span;
};
// A full disk that stays full, a passing I/O error, a write cut short by a disk filling up.
const std::vector<DiskFaultKind>& everyDiskFault();

// One run of a property.
struct DiskFaultRun {
    DiskFaultKind kind{};
    int at = 0;       // the write answered with the fault, from 1; 0 for the run with no fault
    std::string what; // "disk full (ENOSPC) from write 3 of 7", for messages
};

// Runs `route` once with no fault, counting its writes under `folder`, and then, for each kind of
// `kinds`, with the fault at its write 1, 2, ... until a run ends before the write the fault waits
// for (a run that never does fails the test). `prepare`, when given, runs before each run and
// `check` after it, both with no fault. Returns the number of runs with a fault.
int forEachDiskFault(const std::string& folder, const std::function<void()>& prepare,
                     const std::function<void(const DiskFaultRun&)>& route,
                     const std::function<void(const DiskFaultRun&)>& check,
                     const std::vector<DiskFaultKind>& kinds = everyDiskFault());

// Waits until no ".<name>.quoral-XXXXXX-<owner>.old" file is left under `folder`: the program
// removes the old copy of a file it replaced on a thread aside, which may not have run yet when the
// route returns. Gives up after a minute, leaving any such file for the caller's check to find. The
// properties above wait so before each check.
void awaitOldCopiesGone(const std::string& folder);

// A file or folder without its write permissions while this lives (a folder: no file in it can be
// made, removed or renamed); its permissions are put back at the end.
class ReadOnlyPath {
public:
    explicit ReadOnlyPath(const std::string& path);
    ~ReadOnlyPath();
    ReadOnlyPath(const ReadOnlyPath&) = delete;
    ReadOnlyPath& operator=(const ReadOnlyPath&) = delete;

private:
    std::string m_path;
    unsigned m_mode = 0;
};
