// The launch's minimal class-file reader.
#include "ClassFileInfo.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace dbk {

// Releases first, so that a failed open does not leave the previous class's data behind.
bool ClassFileInfo::read(const char* path) {
    release();
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return false;
    std::vector<uint8_t> data;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        data.insert(data.end(), chunk, chunk + n);
        // Stops reading but still parses what was gathered; the test follows the insert, so the
        // buffer can pass the limit by up to one chunk.
        if (data.size() > (size_t(1) << 30)) break;  // far beyond any class file
    }
    std::fclose(f);
    // The result of parse() is dropped on purpose of the return value's meaning: true only says
    // that the file was opened. Callers tell a damaged file by a null className().
    parse(data.data(), data.size());
    return true;
}

// Puts the reader back to its initial state. read() and parse() both start here, which lets one
// object serve several files; pointers into the pool or from className() do not survive it.
void ClassFileInfo::release() {
    bytes_.clear();
    cursor_ = 0;
    ok_ = false;
    className_.clear();
    pool.clear();
    interfaces.clear();
    fields.clear();
    methods.clear();
    magic = 0;
    minor = major = poolCount = access = thisClass = superClass = 0;
}

// The readers compare the bytes left with the bytes wanted. cursor_ never passes the buffer's end,
// so the subtraction cannot wrap. On failure neither the cursor nor v changes.
bool ClassFileInfo::u1(uint8_t& v) {
    if (bytes_.size() - cursor_ < 1) return false;
    v = bytes_[cursor_++];
    return true;
}

// Class files store numbers high byte first: the bytes 01 02 give 0x0102, which is 258.
bool ClassFileInfo::u2(uint16_t& v) {
    if (bytes_.size() - cursor_ < 2) return false;
    v = uint16_t(bytes_[cursor_] << 8 | bytes_[cursor_ + 1]);
    cursor_ += 2;
    return true;
}

bool ClassFileInfo::u4(uint32_t& v) {
    if (bytes_.size() - cursor_ < 4) return false;
    // The casts come before the shifts so that a high byte of 0x80 or more is not shifted into the
    // sign bit of an int.
    v = uint32_t(bytes_[cursor_]) << 24 | uint32_t(bytes_[cursor_ + 1]) << 16 |
        uint32_t(bytes_[cursor_ + 2]) << 8 | bytes_[cursor_ + 3];
    cursor_ += 4;
    return true;
}

bool ClassFileInfo::skip(size_t n) {
    if (bytes_.size() - cursor_ < n) return false;
    cursor_ += n;
    return true;
}

// Answers null for index 0, an index outside the pool or an entry that is not Utf8, so callers can
// pass indexes straight from the file. The pointer is into the pool and lives only as long as its
// entries.
const std::string* ClassFileInfo::utf8(uint16_t index) const {
    if (index == 0 || index >= pool.size() || pool[index].tag != 1) return nullptr;
    return &pool[index].text;
}

// Reads one counted table; fields and methods share this layout. Attribute contents are not
// interpreted, only located in bytes_ and stepped over. On failure, out keeps the members
// completed so far.
bool ClassFileInfo::members(std::vector<Member>& out) {
    uint16_t count;
    if (!u2(count)) return false;
    for (uint16_t i = 0; i < count; ++i) {
        Member m;
        uint16_t attrs;
        if (!u2(m.access) || !u2(m.name) || !u2(m.descriptor) || !u2(attrs)) return false;
        for (uint16_t k = 0; k < attrs; ++k) {
            Attribute a;
            if (!u2(a.name) || !u4(a.length)) return false;
            a.offset = cursor_;
            if (!skip(a.length)) return false;
            m.attributes.push_back(a);
        }
        out.push_back(std::move(m));
    }
    return true;
}

// Walks the file in its stored order, as no part can be found without reading the ones before it.
// className_ is set last, so a name means that everything up to the methods was read; ok_ is
// already true before the first check.
bool ClassFileInfo::parse(const uint8_t* data, size_t size) {
    release();
    bytes_.assign(data, data + size);
    ok_ = true;
    if (!u4(magic) || !u2(minor) || !u2(major) || !u2(poolCount)) return false;
    pool.resize(poolCount);
    // Pool indexes start at 1 and poolCount is one more than the last: a count of 5 means entries
    // 1 to 4. Slot 0 stays empty with tag 0.
    for (uint32_t i = 1; i < poolCount; ++i) {
        PoolEntry& e = pool[i];
        if (!u1(e.tag)) return false;
        switch (e.tag) {
            case 1: {
                uint16_t len;
                if (!u2(len) || bytes_.size() - cursor_ < len) return false;
                e.text.assign(reinterpret_cast<const char*>(&bytes_[cursor_]), len);
                cursor_ += len;
                break;
            }
            case 3: {
                uint32_t v;
                if (!u4(v)) return false;
                // Numbers read through u2() or u4() are kept in the host's byte order, whereas
                // tags 4, 5, 6 and 12 keep the file's raw bytes. Code that reads data must go by
                // the tag.
                std::memcpy(e.data, &v, 4);
                break;
            }
            case 4:
            case 12:
                if (bytes_.size() - cursor_ < 4) return false;
                std::memcpy(e.data, &bytes_[cursor_], 4);
                cursor_ += 4;
                break;
            case 5:
            case 6:
                if (bytes_.size() - cursor_ < 8) return false;
                std::memcpy(e.data, &bytes_[cursor_], 8);
                cursor_ += 8;
                // An 8-byte constant at index 3 also uses up index 4, so the next entry is 5. The
                // second slot gets the tag but no data; skipping this step would shift all later
                // indexes.
                if (i + 1 < poolCount) pool[++i].tag = e.tag;  // two slots
                break;
            case 7:
            case 8: {
                uint16_t v;
                if (!u2(v)) return false;
                std::memcpy(e.data, &v, 2);
                break;
            }
            case 9:
            case 10:
            case 11: {
                uint16_t v1, v2;
                if (!u2(v1) || !u2(v2)) return false;
                std::memcpy(e.data, &v1, 2);
                std::memcpy(e.data + 2, &v2, 2);
                break;
            }
            default:
                return false;  // an unknown tag: the rest cannot be read
        }
    }
    if (!u2(access) || !u2(thisClass)) return false;
    if (thisClass == 0 || thisClass >= pool.size() || pool[thisClass].tag != 7) return false;
    uint16_t nameIndex;
    // For tag 7, data holds the pool index of the name, stored above as a host-order uint16_t.
    std::memcpy(&nameIndex, pool[thisClass].data, 2);
    const std::string* name = utf8(nameIndex);
    if (!name || name->empty()) return false;
    uint16_t count;
    if (!u2(superClass) || !u2(count)) return false;
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t v;
        if (!u2(v)) return false;
        interfaces.push_back(v);
    }
    if (!members(fields) || !members(methods)) return false;
    // A name with a NUL in it is no class name the virtual machine could be given.
    if (name->find('\0') != std::string::npos) return false;
    className_ = *name;
    return true;
}

// Compares names only, not descriptors, so any overload counts, and "MAIN" matches "main". Without
// a class name it answers 0, even if a failed parse left some methods in the list.
int32_t ClassFileInfo::hasMethod(const char* name) const {
    if (className_.empty() || !name) return 0;
    size_t n = std::strlen(name);
    for (const Member& m : methods) {
        const std::string* t = utf8(m.name);
        if (!t || t->size() != n) continue;
        bool same = true;
        for (size_t i = 0; i < n && same; ++i)
            same = std::tolower(uint8_t((*t)[i])) == std::tolower(uint8_t(name[i]));
        if (same) return 1;
    }
    return 0;
}

}  // namespace dbk
