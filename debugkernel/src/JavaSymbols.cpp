// The Java symbol table's model: classes, methods, line tables, fields and local variables read
// from the virtual machine's records.
#include "JavaSymbols.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "JavaVmLayout.h"

namespace dbk {

using namespace jvl;

namespace {
// Copies the bytes out with memcpy because a field's offset in the buffer need not be aligned. The
// value keeps the host's byte order.
uint32_t word(const uint8_t* b, uint32_t at) {
    uint32_t v;
    std::memcpy(&v, b + at, 4);
    return v;
}
uint16_t half(const uint8_t* b, uint32_t at) {
    uint16_t v;
    std::memcpy(&v, b + at, 2);
    return v;
}
bool isObjectDescriptor(const std::string& d) {
    return !d.empty() && (d[0] == 'L' || d[0] == '[');
}
std::string baseName(const std::string& p) {
    size_t s = p.find_last_of("\\/");
    return s == std::string::npos ? p : p.substr(s + 1);
}
}  // namespace

// A unique_ptr cannot be copied, so the members are listed by hand and details starts null; a new
// member must be added here and in operator=. Because the copy is declared, the class has no
// implicit move, so std::move and vector growth come here too and drop the details.
JavaVarInfo::JavaVarInfo(const JavaVarInfo& o)
    : name(o.name),
      descriptor(o.descriptor),
      location(o.location),
      located(o.located),
      flags(o.flags),
      element(o.element),
      locationIsHandle(o.locationIsHandle),
      valueClass(o.valueClass) {}

// The old details described the old value, so they are dropped. The self check keeps a
// self-assignment from losing them.
JavaVarInfo& JavaVarInfo::operator=(const JavaVarInfo& o) {
    if (this != &o) {
        name = o.name;
        descriptor = o.descriptor;
        location = o.location;
        located = o.located;
        flags = o.flags;
        element = o.element;
        locationIsHandle = o.locationIsHandle;
        valueClass = o.valueClass;
        details.reset();
    }
    return *this;
}

JavaVarInfo::~JavaVarInfo() = default;

// "Ljava/lang/String;" becomes "Ljava.lang.String"; a primitive such as "I" stays as it is.
std::string kernelDescriptor(const std::string& vm) {
    std::string d = vm;
    std::replace(d.begin(), d.end(), '/', '.');
    if (!d.empty() && d.back() == ';') d.pop_back();
    return d;
}

// The uint8_t casts matter: tolower is undefined for a negative char.
bool equalsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
    return true;
}

// ---- local variables ------------------------------------------------------------------------

int JavaLocalVarCache::covering(const std::string& n, uint32_t a) const {
    for (size_t i = 0; i < vars.size(); ++i) {
        if (vars[i].name != n) continue;
        // The 64-bit sum lets a range reach the top of the address space without wrapping. An
        // entry of length 0 covers nothing.
        uint64_t s = ranges[i].first, len = ranges[i].second;
        if (len >= 1 && s <= a && a < s + len) return int(i);
    }
    return -1;
}

// Keeps one candidate and its start c, beginning with the first entry of the name. A later entry
// is tested for covering a only if it displaces the candidate. With no covering entry the last
// candidate is answered, so a known name yields an index at any address.
int JavaLocalVarCache::sameName(const std::string& n, uint32_t a) const {
    int cand = -1;
    uint32_t c = 0;
    for (size_t i = 0; i < vars.size(); ++i) {
        if (vars[i].name != n) continue;
        uint32_t d = ranges[i].first;
        uint64_t b = ranges[i].second;
        // When a lies before the candidate, a start nearer to a but still after it wins; otherwise
        // any later start wins. With a = 20 and starts 10, 30, 25, none covering a, the candidate
        // moves from 10 to 30 and then to 25.
        bool displaces = (a < c && a < d && d < c) || (a >= c && d > c);
        if (cand < 0 || displaces) {
            if (b >= 1 && d <= a && a < uint64_t(d) + b) return int(i);
            cand = int(i);
            c = d;
        }
    }
    return cand;
}

int JavaLocalVarCache::find(const std::string& n, uint32_t a) const {
    for (size_t i = 0; i < vars.size(); ++i) {
        if (vars[i].name != n) continue;
        // localsOf flags each entry of a repeated name, so the first match already tells. A unique
        // name is answered without looking at its range, even when the address lies outside it.
        if (vars[i].flags & JavaVarInfo::DUPLICATE) return sameName(n, a);
        return int(i);
    }
    return -1;
}

// ---- methods and classes --------------------------------------------------------------------

uint32_t JavaMethod::lineOf(uint32_t address) const {
    if (address < codeStart) return 0;
    uint32_t off = address - codeStart, line = 0;
    for (const auto& e : lines)
        if (e.first <= off) line = e.second;
    return line;
}

// Among overloads the first in record order is answered.
JavaMethod* JavaClass::method(const char* n) const {
    for (const auto& m : methods)
        if (equalsNoCase(m->name, n)) return m.get();
    return nullptr;
}

// Builds the class, its source file and its methods first, enters them in the maps and lists, and
// only then calls the host, so a host that looks the class up from a callback finds it complete.
JavaClass* JavaFiles::addClass(uint32_t record) {
    auto known = byRecord_.find(record);
    if (known != byRecord_.end()) return known->second;
    uint8_t r[kClassRecordBytes];
    if (record == 0 || !mem_.read(record, r, sizeof r)) return nullptr;
    uint32_t handle = word(r, kClassSelf);
    // A second record with a known handle answers the existing class; it is not entered in
    // byRecord_, so the next call with it reads the record again.
    if (handle) {
        auto h = byHandle_.find(handle);
        if (h != byHandle_.end()) return h->second;  // the same class reported again
    }

    auto c = std::make_unique<JavaClass>();
    c->record = record;
    mem_.cText(word(r, kClassName), JavaLimits::kNameChars, c->name);
    std::replace(c->name.begin(), c->name.end(), '/', '.');
    c->handle = handle;
    c->superHandle = word(r, kClassSuper);
    c->access = half(r, kClassAccess);
    c->pool = word(r, kClassPool);
    // With no interfaces named, interfacesOf can answer the empty list without reading anything.
    if (half(r, kClassInterfaceCount) == 0) c->interfaceState = 0;

    std::string source;
    mem_.cText(word(r, kClassSourceFile), JavaLimits::kNameChars, source);
    std::string path;
    // The package becomes the directory: class java.lang.String with source String.java gives
    // java\lang\String.java. A class without a package gets the bare source name.
    size_t dot = c->name.rfind('.');
    if (dot != std::string::npos) {
        path = c->name.substr(0, dot);
        std::replace(path.begin(), path.end(), '.', '\\');
        path += '\\';
    }
    path += source;
    if (path.size() > 511) path.resize(511);
    JavaSourceFile* f;
    // Classes with the same path share one file object; this lookup respects case.
    auto fp = byPath_.find(path);
    if (fp != byPath_.end()) {
        f = fp->second;
    } else {
        auto nf = std::make_unique<JavaSourceFile>();
        nf->path = path;
        nf->number = int32_t(files_.size() + 1);
        f = nf.get();
        byPath_[path] = f;
        files_.push_back(std::move(nf));
    }
    c->file = f;
    c->nextInFile = f->first;
    f->first = c.get();
    c->number = int32_t(classes_.size() + 1);

    uint32_t methods = word(r, kClassMethods);
    uint16_t count = half(r, kClassMethodCount);
    for (uint32_t i = 0; i < count; ++i) {
        // Computed in 64 bits so that a bad table address or count ends the loop instead of
        // wrapping round to low memory.
        uint64_t at = uint64_t(methods) + uint64_t(i) * kMethodStride;
        if (methods == 0 || at + kMethodReadBytes > 0x100000000ull) break;
        uint8_t probe[kMethodReadBytes];
        if (!mem_.read(uint32_t(at), probe, sizeof probe)) break;  // methods end at a short read
        readMethod(c.get(), uint32_t(at));
    }

    // The raw pointer stays valid after the move below: the class itself lives on the heap, and
    // growth of classes_ moves only the owning pointers.
    JavaClass* cls = c.get();
    byRecord_[record] = cls;
    if (handle) byHandle_[handle] = cls;
    classes_.push_back(std::move(c));

    if (!(cls->access & kAccInterface) && host_)
        cls->wantsBreakpoints = host_->wantClassBreakpoints(cls->number, cls->name);
    // Runs after the host's answer, so the main or applet class gets its breakpoints even when the
    // host wanted none.
    chooseBreakpoints(cls);
    if (cls->wantsBreakpoints) {
        // Reads the flags afresh and adds one bit, leaving the virtual machine's other bits as
        // they are. If the read fails, nothing is written.
        uint16_t flags;
        if (mem_.u16(record + kClassFlags, flags)) {
            flags |= kClassWantsBreakpoints;
            mem_.write(record + kClassFlags, &flags, 2);
        }
    }
    // Comes last because planting needs the file's classes and line tables to be in place.
    if (host_) host_->plantSourceBreakpoints(f->path);
    return cls;
}

void JavaFiles::readMethod(JavaClass* c, uint32_t at) {
    uint8_t r[kMethodReadBytes];
    mem_.read(at, r, sizeof r);
    auto m = std::make_unique<JavaMethod>();
    m->record = at;
    m->cls = c;
    mem_.cText(word(r, kMethodName), JavaLimits::kNameChars, m->name);
    m->codeStart = word(r, kMethodCode);
    uint32_t n = word(r, kMethodLineCount), table = word(r, kMethodLines);
    // The limit is checked before the buffer is allocated, so a garbage count cannot ask for a
    // huge one. A method whose table is rejected or unreadable is still added, with no lines and
    // startLine 0.
    if (n > 0 && n <= JavaLimits::kLineEntries && table) {
        std::vector<uint32_t> raw(size_t(n) * 2);
        if (mem_.read(table, raw.data(), uint64_t(n) * kLineEntryBytes)) {
            m->lines.reserve(n);
            for (uint32_t i = 0; i < n; ++i) m->lines.emplace_back(raw[2 * i], raw[2 * i + 1]);
        }
    }
    if (!m->lines.empty()) {
        bool ctor = equalsNoCase(m->name, "<init>");
        // firstOff stays the offset of entry 0. Entries below it set startLine and entries above
        // it set endLine, the last in table order winning each time.
        uint32_t firstOff = m->lines[0].first;
        m->startLine = m->endLine = m->minLine = m->maxLine = m->lines[0].second;
        for (size_t i = 1; i < m->lines.size(); ++i) {
            uint32_t off = m->lines[i].first, line = m->lines[i].second;
            if (off < firstOff) m->startLine = line;
            if (off > firstOff) m->endLine = line;
            bool last = i + 1 == m->lines.size();
            if (line < m->maxLine && !(last && line <= m->minLine)) m->outOfOrder = true;
            // Field initializers are compiled into constructors, so a constructor's span can
            // enclose lines of other methods. With two or more entries it is marked whatever their
            // order.
            if (ctor) m->outOfOrder = true;
            m->minLine = std::min(m->minLine, line);
            m->maxLine = std::max(m->maxLine, line);
        }
    }
    // Inserting at the lower bound keeps the index sorted, as methodByRecord's binary search
    // needs. The comparison looks at addresses only, and for an address already present the
    // earlier method stays.
    auto pos = std::lower_bound(methodIndex_.begin(), methodIndex_.end(),
                                std::make_pair(at, static_cast<JavaMethod*>(nullptr)),
                                [](const auto& x, const auto& y) { return x.first < y.first; });
    if (pos == methodIndex_.end() || pos->first != at) methodIndex_.insert(pos, {at, m.get()});
    c->methods.push_back(std::move(m));
}

void JavaFiles::chooseBreakpoints(JavaClass* c) {
    // The first class whose name matches becomes mainClass even without a main method, and later
    // matches are passed over. The applet name below is compared with case.
    if (!mainClassName.empty() && !mainClass && equalsNoCase(c->name, mainClassName)) {
        mainClass = c;
        if (JavaMethod* m = c->method("main")) {
            c->wantsBreakpoints = 1;
            if (host_) host_->setInternalBreakpoint(c->file, m->startLine);
        }
    }
    if (!appletClassName.empty() && c->name == appletClassName) {
        if (JavaMethod* m = c->method("init")) {
            c->wantsBreakpoints = 1;
            if (host_) host_->setInternalBreakpoint(c->file, m->startLine);
        }
    }
}

JavaClass* JavaFiles::classByHandle(uint32_t handle) const {
    if (handle == 0) return nullptr;
    auto h = byHandle_.find(handle);
    return h == byHandle_.end() ? nullptr : h->second;
}

// A linear search that respects case; when several classes share a name, the one added first is
// answered.
JavaClass* JavaFiles::classByName(const std::string& name) const {
    for (const auto& c : classes_)
        if (c->name == name) return c.get();
    return nullptr;
}

JavaClass* JavaFiles::superclass(JavaClass* c) {
    // The first answer is kept, null included, so the superclass must have been added before the
    // first call for the link to be found.
    if (!c->superLooked) {
        c->super = classByHandle(c->superHandle);
        c->superLooked = true;
    }
    return c->super;
}

int32_t JavaFiles::isAncestor(const std::string& a, const std::string& b) {
    JavaClass* c = classByName(b);
    if (!c) return 0;
    WalkGuard guard(JavaLimits::kSuperclasses);
    // The start class is visited but not compared, so a class is not its own ancestor. The handles
    // come from the process's memory and could form a ring; the walk ends when the guard refuses a
    // record.
    guard.visit(c->record);
    for (JavaClass* s = superclass(c); s && guard.visit(s->record); s = superclass(s))
        if (s->name == a) return 1;
    return 0;
}

// Only the exact start address of a method record matches; an address inside one gives null.
JavaMethod* JavaFiles::methodByRecord(uint32_t record) const {
    auto pos = std::lower_bound(methodIndex_.begin(), methodIndex_.end(),
                                std::make_pair(record, static_cast<JavaMethod*>(nullptr)),
                                [](const auto& x, const auto& y) { return x.first < y.first; });
    return pos != methodIndex_.end() && pos->first == record ? pos->second : nullptr;
}

int32_t JavaFiles::fileNumberOf(const std::string& name) const {
    std::string want = baseName(name);
    // Files of the same base name in different packages are not told apart: the one added first is
    // answered.
    for (const auto& f : files_)
        if (equalsNoCase(baseName(f->path), want)) return f->number;
    return 0;
}

JavaSourceFile* JavaFiles::file(int32_t number) const {
    if (number < 1 || size_t(number) > files_.size()) return nullptr;
    return files_[size_t(number - 1)].get();
}

JavaCodePos JavaFiles::positionToCode(int32_t fileNumber, uint32_t line) const {
    JavaCodePos pos;
    JavaSourceFile* f = file(fileNumber);
    if (!f) return pos;
    for (JavaClass* c = f->first; c; c = c->nextInFile) {
        for (const auto& m : c->methods) {
            if (m->lines.empty() || line < m->minLine || line > m->maxLine) continue;
            pos.cls = c;
            pos.method = m.get();
            for (const auto& e : m->lines)
                if (e.second == line) {
                    pos.address = m->codeStart + e.first;
                    return pos;
                }
            if (!m->outOfOrder) return pos;
        }
    }
    return pos;
}

const std::vector<JavaClass*>& JavaFiles::interfacesOf(JavaClass* c) {
    if (c->interfaceState >= 0) return c->interfaces;
    c->interfaceState = 0;
    c->interfaces.clear();
    uint8_t r[kClassRecordBytes];
    if (!mem_.read(c->record, r, sizeof r)) {
        // Only an unreadable class record is tried again on the next call. Failures further down
        // leave the state at 0 and the list empty for good.
        c->interfaceState = -1;
        return c->interfaces;
    }
    uint16_t n = half(r, kClassInterfaceCount);
    uint32_t pool = word(r, kClassPool), table = word(r, kClassInterfaces), tags;
    std::vector<uint16_t> idx(n);
    if (n == 0 || !mem_.u32(pool, tags) || !mem_.read(table, idx.data(), uint64_t(n) * 2))
        return c->interfaces;
    // Collected apart so that a bad entry halfway leaves the class's list empty, not partly
    // filled. A resolved handle whose class is not in the table is merely skipped.
    std::vector<JavaClass*> found;
    for (uint16_t i : idx) {
        uint8_t tag;
        uint32_t handle;
        if (!mem_.read(tags + i, &tag, 1) || tag != kPoolResolvedClass ||
            !mem_.u32(pool + uint32_t(i) * 4, handle))
            return c->interfaces;  // any other entry: no interfaces
        if (JavaClass* k = classByHandle(handle)) found.push_back(k);
    }
    c->interfaces = std::move(found);
    return c->interfaces;
}

// Each pool entry takes 4 bytes. A null pool or an unreadable entry gives an empty string.
std::string JavaFiles::poolText(uint32_t pool, uint16_t index) {
    std::string s;
    uint32_t at;
    if (pool && mem_.u32(pool + uint32_t(index) * 4, at)) mem_.cText(at, JavaLimits::kNameChars, s);
    return s;
}

// Finds the record through the handle, not through c->record. fieldCount is set only near the end,
// so a failed read leaves it at -1 and the next call tries again.
bool JavaFiles::readFields(JavaClass* c) {
    if (c->fieldCount >= 0) return true;
    uint32_t record;
    uint8_t r[kClassRecordBytes];
    if (!mem_.u32(c->handle, record) || !mem_.read(record, r, sizeof r)) return false;
    uint16_t n = half(r, kClassFieldCount);
    uint32_t table = word(r, kClassFields);
    std::vector<uint8_t> raw(size_t(n) * kFieldStride);
    if (n && !mem_.read(table, raw.data(), raw.size())) return false;
    std::vector<JavaVarInfo> inst, stat;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* e = raw.data() + size_t(i) * kFieldStride;
        JavaVarInfo v;
        mem_.cText(word(e, kFieldName), JavaLimits::kNameChars, v.name);
        std::string d;
        mem_.cText(word(e, kFieldDescriptor), JavaLimits::kNameChars, d);
        v.descriptor = kernelDescriptor(d);
        uint16_t acc = half(e, kFieldAccess);
        // Clears the access bit that shares its value with OBJECT, so that the descriptor alone
        // decides the flag: 0x109 on an "I" field becomes 0x9.
        v.flags = uint16_t(acc & ~0x100);
        if (isObjectDescriptor(v.descriptor)) v.flags |= JavaVarInfo::OBJECT;
        v.located = true;
        v.location = word(e, kFieldValue);
        bool isStatic = acc & JavaVarInfo::STATIC;
        // An instance field's word is its offset. For a static it depends on the type: a wide
        // value's address, a final String's handle, or the value itself, whose address is then
        // that of the word within the field table.
        if (isStatic) {
            bool wide = v.descriptor == "J" || v.descriptor == "D";
            bool finalString =
                (acc & JavaVarInfo::FINAL) && v.descriptor == "Ljava.lang.String";
            if (finalString)
                v.locationIsHandle = true;
            else if (!wide)
                v.location = table + i * kFieldStride + kFieldValue;
            stat.push_back(std::move(v));
        } else {
            inst.push_back(std::move(v));
        }
    }
    c->fields = std::move(inst);
    c->staticCount = int32_t(stat.size());
    // With the statics last, the first fieldCount - staticCount entries are the instance fields.
    for (auto& v : stat) c->fields.push_back(std::move(v));
    c->fieldCount = int32_t(c->fields.size());
    c->pool = word(r, kClassPool);
    return true;
}

JavaLocalVarCache* JavaFiles::localsOf(JavaMethod* m) {
    if (m->localsRead) return m->locals.get();
    uint8_t r[kMethodReadBytes];
    if (!mem_.read(m->record, r, sizeof r)) return nullptr;
    uint32_t table = word(r, kMethodLocals), n = word(r, kMethodLocalCount);
    // Set before the checks, so a method with no table or an excessive count is not read again. A
    // failed read of the table clears it below to allow another try.
    m->localsRead = true;
    if (table == 0 || n == 0 || n > JavaLimits::kLocalEntries) return nullptr;
    std::vector<uint8_t> raw(size_t(n) * kLocalEntryBytes);
    if (!mem_.read(table, raw.data(), raw.size())) {
        m->localsRead = false;
        return nullptr;
    }
    auto cache = std::make_unique<JavaLocalVarCache>();
    cache->method = m;
    std::vector<JavaVarInfo> vars;
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* e = raw.data() + size_t(i) * kLocalEntryBytes;
        JavaVarInfo v;
        v.name = poolText(m->cls->pool, half(e, 8));
        v.descriptor = kernelDescriptor(poolText(m->cls->pool, half(e, 10)));
        v.flags = JavaVarInfo::LOCAL;
        if (isObjectDescriptor(v.descriptor)) v.flags |= JavaVarInfo::OBJECT;
        v.location = word(e, 12);
        v.located = true;
        vars.push_back(std::move(v));
        // Start offsets become absolute addresses here, so the lookups can compare them with a
        // code address directly.
        ranges.emplace_back(m->codeStart + word(e, 0), word(e, 4));
    }
    // Mark names that occur more than once, then move the later occurrences behind the others.
    std::unordered_map<std::string, int> seen;
    for (auto& v : vars) ++seen[v.name];
    std::unordered_map<std::string, int> first;
    std::vector<size_t> order, later;
    // Names i, x, i, y come out as i, x, y, i with distinct = 3, and both i entries carry
    // DUPLICATE.
    for (size_t i = 0; i < vars.size(); ++i) {
        if (seen[vars[i].name] > 1) vars[i].flags |= JavaVarInfo::DUPLICATE;
        if (first.emplace(vars[i].name, int(i)).second)
            order.push_back(i);
        else
            later.push_back(i);
    }
    cache->distinct = order.size();
    order.insert(order.end(), later.begin(), later.end());
    // Both vectors take the same order, since an index into vars is also the index into ranges.
    for (size_t i : order) {
        cache->vars.push_back(vars[i]);
        cache->ranges.push_back(ranges[i]);
    }
    m->locals = std::move(cache);
    return m->locals.get();
}

}  // namespace dbk
