// The disk faults of DiskFaults.h for a route that writes a workbook: its file goes to the disk in
// some hundreds of small pieces of one zip stream, each met the same way. The fault goes at each of
// the first and the last 20 writes of the route (where its other files, the flush and the steps
// that put the file in place are) and at every 50th between, for each kind of everyDiskFault().
//
//   forSpreadDiskFaults(folder, [&] { prepare(); }, [&] { runTheRoute(); },
//                       [&](const DiskFaultRun& run) { SCOPED_TRACE(run.what); check(run.at == 0); });
#pragma once

#include "support/DiskFaults.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

inline void forSpreadDiskFaults(const std::string& folder, const std::function<void()>& prepare,
                                const std::function<void()>& route, const std::function<void(const DiskFaultRun&)>& check)
{
    int calls = 0;
    prepare();
    {
        const DiskFaults counting(folder);
        route();
        calls = counting.calls();
    }
    awaitOldCopiesGone(folder);
    check({{}, 0, "no fault"});
    ASSERT_GT(calls, 0) << "the route wrote nothing under " << folder;
    std::vector<int> at;
    for (int n = 1; n <= calls; ++n)
        if (n <= 20 || n > calls - 20 || n % 50 == 0)
            at.push_back(n);
    for (const DiskFaultKind& kind : everyDiskFault())
        for (const int n : at) {
            prepare();
            {
                const DiskFaults fault(folder, kind.fault, n, kind.span);
                route();
            }
            awaitOldCopiesGone(folder);
            const char* what = kind.fault == DiskFaults::Fault::NoSpace  ? "disk full (ENOSPC)"
                               : kind.fault == DiskFaults::Fault::IoError ? "I/O error (EIO)"
                                                                          : "short write";
            check({kind, n, std::string(what) + " at write " + std::to_string(n) + " of " + std::to_string(calls)});
        }
}
