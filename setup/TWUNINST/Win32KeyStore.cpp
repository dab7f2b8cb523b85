// The product-key clean-up's key store over the Win32 registry.
#include "Win32KeyStore.h"

#include <vector>

namespace twuninst {

namespace {

// Carries out the key-store calls with the ANSI registry functions and turns their status codes
// into a zero handle, an Enum value or a bool. A KeyHandle is the HKEY itself cast to another
// type, so no table of handles is kept. A key obtained from open stays open until it is passed to
// close.
HKEY hkey(KeyHandle key) {
    return reinterpret_cast<HKEY>(key);
}

}  // namespace

KeyHandle Win32KeyStore::open(KeyHandle parent, const std::string& path) {
    HKEY key;
    if (RegOpenKeyExA(hkey(parent), path.c_str(), 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS)
        return 0;
    return handle(key);
}

void Win32KeyStore::close(KeyHandle key) {
    RegCloseKey(hkey(key));
}

// Asks for index 0 on each call, so a caller that deletes the subkey found gets the next one;
// without a deletion the same name comes back.
KeyStore::Enum Win32KeyStore::firstSubkey(KeyHandle key, std::string& name) {
    char buffer[256];  // key names have at most 255 characters
    DWORD length = sizeof buffer;
    LONG status = RegEnumKeyExA(hkey(key), 0, buffer, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) return Enum::NoMore;
    if (status != ERROR_SUCCESS) return Enum::Failed;
    name.assign(buffer, length);
    return Enum::Found;
}

bool Win32KeyStore::remove(KeyHandle parent, const std::string& path) {
    return RegDeleteKeyA(hkey(parent), path.c_str()) == ERROR_SUCCESS;
}

bool Win32KeyStore::readString(KeyHandle key, const std::string& name, std::size_t maxBytes,
                               std::string& value) {
    // maxBytes counts the NUL too: with 9, eight characters and their NUL fit, while a longer
    // value fails and leaves value untouched.
    std::vector<char> buffer(maxBytes + 1, '\0');
    DWORD size = static_cast<DWORD>(maxBytes);
    if (RegQueryValueExA(hkey(key), name.c_str(), nullptr, nullptr,
                         reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS)
        return false;
    value.assign(buffer.data());  // up to the first NUL; the extra byte ends an unended value
    return true;
}

bool Win32KeyStore::writeString(KeyHandle key, const std::string& name, const std::string& value) {
    return RegSetValueExA(hkey(key), name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

}  // namespace twuninst
