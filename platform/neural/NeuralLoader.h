// Loading of the network library by absolute path, held for one use and freed when the holder goes.
#pragma once

#include "platform/neural/RedeNeural.h"

#include <dlfcn.h>

#include <string>

// The network library's file name in the program folder.
inline constexpr const char* kNeuralLibraryName = "libvtqRNA.so";

namespace nn {

class Library {
public:
    enum class Status { Loaded, NotLoaded, MissingExport };

    Library() = default;
    ~Library() { Unload(); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Loads the library at an absolute path; false when it cannot be loaded (Error() tells why).
    bool Load(const std::string& absolutePath) {
        Unload();
        m_error.clear();
        if (absolutePath.empty() || absolutePath.front() != '/') {
            m_error = "the network library must be given by an absolute path";
            return false;
        }
        m_handle = dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) {
            const char* e = dlerror();
            m_error = e ? e : "cannot load " + absolutePath;
            return false;
        }
        return true;
    }

    void Unload() {
        if (m_handle)
            dlclose(m_handle);
        m_handle = nullptr;
    }

    bool IsLoaded() const { return m_handle != nullptr; }
    const std::string& Error() const { return m_error; }

    // The export of that name as a function of type F, or null.
    template <class F>
    F Resolve(const char* name) const {
        if (!m_handle)
            return nullptr;
        dlerror();
        return reinterpret_cast<F>(dlsym(m_handle, name));
    }

    TrainingFn Training() const { return Resolve<TrainingFn>("training"); }
    NetEval1Fn NetEval1() const { return Resolve<NetEval1Fn>("neteval1"); }
    ObsPruneFn ObsPrune() const { return Resolve<ObsPruneFn>("obsprune"); }
    SementeFn Semente() const { return Resolve<SementeFn>("vtqRNA_semente"); }
    SaidaTreinoFn SaidaTreino() const { return Resolve<SaidaTreinoFn>("vtqRNA_saida"); }

private:
    void* m_handle = nullptr;
    std::string m_error;
};

}  // namespace nn
