// The product-key clean-up's key store over the Win32 registry.
#pragma once

#include <windows.h>

#include "KeyStore.h"

namespace twuninst {

// Implements KeyStore on the live registry, without any data members of its own. A predefined root
// such as HKEY_LOCAL_MACHINE enters through handle, and open then yields the handles for the keys
// below it.
class Win32KeyStore : public KeyStore {
  public:
    static KeyHandle handle(HKEY key) { return reinterpret_cast<KeyHandle>(key); }

    KeyHandle open(KeyHandle parent, const std::string& path) override;
    void close(KeyHandle key) override;
    Enum firstSubkey(KeyHandle key, std::string& name) override;
    bool remove(KeyHandle parent, const std::string& path) override;
    bool readString(KeyHandle key, const std::string& name, std::size_t maxBytes,
                    std::string& value) override;
    bool writeString(KeyHandle key, const std::string& name, const std::string& value) override;
};

}  // namespace twuninst
