// The registry operations that the product-key clean-up needs, so it runs on any key store.
#pragma once

#include <cstdint>
#include <string>

namespace twuninst {

using KeyHandle = std::uintptr_t;  // 0 means no key

class KeyStore {
  public:
    enum class Enum { Found, NoMore, Failed };

    virtual ~KeyStore() = default;
    // Opens parent\path for reading and writing; 0 when it does not open.
    virtual KeyHandle open(KeyHandle parent, const std::string& path) = 0;
    virtual void close(KeyHandle key) = 0;
    // The name of the key's first subkey.
    virtual Enum firstSubkey(KeyHandle key, std::string& name) = 0;
    // Deletes parent\path, which has no subkeys.
    virtual bool remove(KeyHandle parent, const std::string& path) = 0;
    // Reads a string value of at most maxBytes bytes, its NUL included.
    virtual bool readString(KeyHandle key, const std::string& name, std::size_t maxBytes,
                            std::string& value) = 0;
    virtual bool writeString(KeyHandle key, const std::string& name, const std::string& value) = 0;
};

}  // namespace twuninst
