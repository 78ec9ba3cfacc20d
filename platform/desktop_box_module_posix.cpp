#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "platform/message_box.h"
#include "platform/program_startup.h"

namespace plat {
namespace {

// Loaded once; a module that Qt's start left without a desktop answers null.
MessageBoxBackend* ModuleBoxes() {
  static MessageBoxBackend* const backend = []() -> MessageBoxBackend* {
    const std::string path = ExecutableDirectory() + "/" + kDesktopBoxModule;
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* entry = module != nullptr ? ::dlsym(module, kDesktopBoxEntry) : nullptr;
    if (entry == nullptr) {
      std::fprintf(stderr, "No message boxes on the desktop: %s\n", ::dlerror());
      return nullptr;
    }
    return reinterpret_cast<MessageBoxBackend* (*)()>(entry)();
  }();
  return backend;
}

}  // namespace

bool UseDesktopMessageBoxModule() { return UseDesktopMessageBoxes(ModuleBoxes); }

}  // namespace plat
