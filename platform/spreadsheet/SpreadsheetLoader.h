// Loading of the spreadsheet engine library by absolute path and the call of its export "Start".
#pragma once

#include "platform/spreadsheet/Spreadsheet.h"
#include "platform/threads/Stop.h"

#include <dlfcn.h>

#include <string>

// The engine library's file name in the program folder.
inline constexpr const char* kSpreadsheetLibraryName = "libxlsgen.so";

// Holds the loaded engine library. The library stays mapped for the rest of the process (engine
// objects may outlive this holder), so unloading is never attempted.
class SpreadsheetLibrary {
public:
    SpreadsheetLibrary() = default;
    SpreadsheetLibrary(const SpreadsheetLibrary&) = delete;
    SpreadsheetLibrary& operator=(const SpreadsheetLibrary&) = delete;

    // Loads the library at an absolute path and resolves "Start". False when the library cannot be
    // loaded or has no such export; Error() then tells why.
    bool Load(const std::string& absolutePath) {
        m_start = nullptr;
        m_error.clear();
        if (absolutePath.empty() || absolutePath.front() != '/') {
            m_error = "the engine library must be given by an absolute path";
            return false;
        }
        void* handle = dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!handle) {
            const char* e = dlerror();
            m_error = e ? e : "cannot load " + absolutePath;
            return false;
        }
        dlerror();
        void* sym = dlsym(handle, "Start");
        if (!sym) {
            m_error = "the engine library has no export Start";
            dlclose(handle);
            return false;
        }
        m_start = reinterpret_cast<SpreadsheetStartFn>(sym);
        // The engine's readings in a job of this program end with the job's stop.
        if (void* follow = dlsym(handle, "FollowStops"))
            reinterpret_cast<void (*)(int (*)())>(follow)(&thr::stopState);
        return true;
    }

    bool IsLoaded() const { return m_start != nullptr; }
    const std::string& Error() const { return m_error; }

    // A new engine, or an empty pointer when the library is not loaded or Start gives none.
    SpreadsheetEnginePtr CreateEngine() const {
        if (!m_start) return {};
        return SpreadsheetEnginePtr::adopt(m_start());
    }

private:
    SpreadsheetStartFn m_start = nullptr;
    std::string m_error;
};
