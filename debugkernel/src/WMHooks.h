// IDbk::WMHooks: the kernel's two system-wide window-message hooks and their users.
#pragma once
#include <windows.h>

#include "IDbk.h"
#include "WMHookUsers.h"

namespace dbk {

class IDbk::WMHooks final : public WMHookOps {
  public:
    explicit WMHooks(IDbk* k) : dbk(k) {}
    ~WMHooks() = default;  // users_ removes the hooks still installed
    WMHooks(const WMHooks&) = delete;
    WMHooks& operator=(const WMHooks&) = delete;

    // SetWindowsHookExA with the kernel library's exported procedure, for every thread.
    void* install(WMHookKind kind) override;
    void remove(void* hook) override;

    IDbk* dbk;
    WMHookUsers users{*this};
};

}  // namespace dbk
