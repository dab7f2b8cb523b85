// Inspectors of Java values and the lookup of an expression's value.
#include "JavaInspector.h"

#include <cstdio>
#include <cstring>

#include "DbkResult.h"
#include "JavaText.h"
#include "JvmDebugEvent.h"

namespace dbk {

// Turns a Java expression into an inspector that can be read, walked into, changed and found again
// after the process has moved. inspectJavaExpression looks a name up among locals, static fields
// and classes, make builds the inspector, and applyPath and descend follow member and index steps.
// The scope's generation number ties them together: when it differs from an inspector's own,
// revalidate repeats the lookup before a value is given. evaluateJava tries this lookup first and
// hands the rest to a callback, modifyJava writes an evaluated result back, and javaScopes and
// javaVariables list what a position can see.
JavaPosition JavaPosition::ofAddress(uint32_t a) {
    JavaPosition p;
    p.file = int32_t((a >> 16) & 0x7FFF);
    p.line = int32_t(a & 0xFFFF);
    return p;
}

JavaPosition JavaInspectScope::resolve(JavaPosition p) const {
    return p.empty() ? JavaPosition::ofAddress(stack.currentAddress()) : p;
}

namespace {

void copyText(char* buf, int32_t len, const std::string& text) {
    if (!buf || len <= 0) return;
    size_t n = std::min(text.size(), size_t(len - 1));
    std::memcpy(buf, text.data(), n);
    buf[n] = 0;
}

// Decided by the first descriptor character alone; an empty descriptor counts as simple.
bool isCompound(const JavaVarInfo& v) {
    char k = v.descriptor.empty() ? 0 : v.descriptor[0];
    return k == 'L' || k == 'A' || k == '[';
}

}  // namespace

std::unique_ptr<JavaInspector> JavaInspector::make(JavaInspectScope& scope, const JavaVarInfo& v,
                                                   JavaPosition pos, int32_t selector) {
    if (!v.located) return nullptr;
    std::unique_ptr<JavaInspector> in(new JavaInspector(scope));
    in->current_ = v;
    scope.values.setUpDetails(in->current_);
    in->applyInclude(in->current_);
    in->computeKind();
    in->path_ = v.name;
    in->setTitle();
    in->pos_ = scope.resolve(pos);
    in->selector_ = selector;
    in->isLocal_ = (v.flags & JavaVarInfo::LOCAL) != 0;
    in->generation_ = scope.generation;
    // A local belongs to one frame. Its locals base is remembered so that refind can tell this
    // frame from another call of the same method; 0 means no frame was found.
    if (in->isLocal_) {
        JavaCodePos cp = scope.files.positionToCode(in->pos_.file, uint32_t(in->pos_.line));
        const JavaFrame* f = cp.method ? scope.stack.frameOfMethod(cp.method, selector) : nullptr;
        in->localsBase_ = f ? f->localsBase() : 0;
    }
    return in;
}

// Details are set up again for the copy's own current_. memberInspector relies on this copy to
// descend without moving the parent.
JavaInspector::JavaInspector(const JavaInspector& o)
    : scope_(o.scope_),
      current_(o.current_),
      root_(o.root_),
      hasRoot_(o.hasRoot_),
      kind_(o.kind_),
      hex_(o.hex_),
      includeSuper_(o.includeSuper_),
      includeInterfaces_(o.includeInterfaces_),
      option_(o.option_),
      keepType_(o.keepType_),
      rangeStart_(o.rangeStart_),
      rangeEnd_(o.rangeEnd_),
      title_(o.title_),
      path_(o.path_),
      indexes_(o.indexes_),
      names_(o.names_),
      pos_(o.pos_),
      selector_(o.selector_),
      localsBase_(o.localsBase_),
      generation_(o.generation_),
      isLocal_(o.isLocal_) {
    scope_.values.setUpDetails(current_);
    applyInclude(current_);
}

void JavaInspector::applyInclude(JavaVarInfo& v) {
    scope_.values.setInclude(v, includeSuper_, includeInterfaces_);
}

void JavaInspector::computeKind() {
    kind_ = JavaValues::displayKind(current_);
    // A range belongs to one array, so it is dropped whenever the inspector is set on another
    // value.
    rangeStart_ = rangeEnd_ = 0;
}

void JavaInspector::setTitle() {
    // The title is the part after the last dot: path "a.b[2]" gives "b[2]".
    size_t dot = path_.rfind('.');
    title_ = dot == std::string::npos ? path_ : path_.substr(dot + 1);
}

// Root, indexes, names and path stay, so a later generation can still find the value again.
void JavaInspector::markStale() {
    kind_ |= STALE;
    current_.details.reset();
    root_.details.reset();
}

bool JavaInspector::descend(uint32_t i) {
    if (!current_.details) scope_.values.setUpDetails(current_);
    JavaVarInfo* m = scope_.values.member(current_, i);
    if (!m) return false;
    // m comes from current_, which is overwritten below, so the member is copied first.
    JavaVarInfo next(*m);
    // Only the first step records the root; walkPath later replays all indexes from it.
    if (!hasRoot_) {
        root_ = current_;
        hasRoot_ = true;
    }
    indexes_.push_back(i);
    names_.push_back(next.name);
    // Members of an array are appended without a dot, those of an object with one.
    if (current_.descriptor.empty() || current_.descriptor[0] != '[') path_ += '.';
    path_ += next.name;
    current_ = next;
    scope_.values.setUpDetails(current_);
    applyInclude(current_);
    computeKind();
    return true;
}

// Consumes one step per round: ".next[3]" descends to the member next and then to its element 3. A
// failing step ends the walk, and the steps already taken are not undone, so callers discard the
// inspector on false.
bool JavaInspector::applyPath(const std::string& rest) {
    size_t i = 0;
    bool ok = true;
    while (ok && i < rest.size()) {
        char k = current_.descriptor.empty() ? 0 : current_.descriptor[0];
        if (rest[i] == '[') {
            size_t close = rest.find(']', i);
            int n = -1;
            // An index needs an array, a closing bracket and a number of at least 0: "[12]" gives
            // 12, while "[-1]" and "[x]" fail.
            if (k != '[' || close == std::string::npos ||
                std::sscanf(rest.substr(i, close - i + 1).c_str(), "[%d]", &n) != 1 || n < 0) {
                ok = false;
                break;
            }
            ok = descend(uint32_t(n));
            i = close + 1;
        } else if (rest[i] == '.') {
            if (k == '[' || !isCompound(current_)) {
                ok = false;
                break;
            }
            size_t end = rest.find_first_of(".[", i + 1);
            // With no further separator the name runs to the end of the text: for ".a.b" the first
            // name is "a", the second "b".
            std::string name = rest.substr(i + 1, end == std::string::npos ? end : end - i - 1);
            // Inherited members take part in this search whatever the inspector's options say;
            // applyInclude puts those options back afterwards.
            scope_.values.setInclude(current_, true, true);
            uint32_t count = scope_.values.memberCount(current_);
            uint32_t found = count;
            for (uint32_t m = 0; m < count; ++m) {
                JavaVarInfo* v = scope_.values.member(current_, m);
                if (v && v->name == name) {
                    found = m;
                    break;
                }
            }
            ok = found < count && descend(found);
            i = end == std::string::npos ? rest.size() : end;
        } else {
            ok = false;
        }
    }
    applyInclude(current_);
    setTitle();
    return ok;
}

bool JavaInspector::walkPath() {
    if (indexes_.empty()) {
        scope_.values.setUpDetails(current_);
        applyInclude(current_);
        // The range flag survives a re-read, because rangeStart_ and rangeEnd_ are not touched
        // here.
        kind_ = JavaValues::displayKind(current_) | (kind_ & RANGE);
        return current_.located;
    }
    JavaVarInfo v(root_);
    scope_.values.setUpDetails(v);
    applyInclude(v);
    for (size_t k = 0; k < indexes_.size(); ++k) {
        JavaVarInfo* m = scope_.values.member(v, indexes_[k]);
        // An index alone could land on a different member after a change, so the name recorded at
        // the descent must match too.
        if (!m || m->name != names_[k]) return false;
        JavaVarInfo next(*m);
        v = next;
        scope_.values.setUpDetails(v);
        applyInclude(v);
    }
    // Assigned only once the whole path has resolved; a walk that fails earlier leaves the last
    // known value in place.
    current_ = v;
    scope_.values.setUpDetails(current_);
    applyInclude(current_);
    kind_ = JavaValues::displayKind(current_) | (kind_ & RANGE);
    return current_.located;
}

bool JavaInspector::refind() {
    JavaStack& stack = scope_.stack;
    if (stack.frames.empty()) return false;
    // Only locals depend on a particular frame; static fields and classes go straight to walkPath.
    if (isLocal_) {
        JavaCodePos cp = scope_.files.positionToCode(pos_.file, uint32_t(pos_.line));
        if (!cp.method) return false;
        const JavaFrame* f = stack.frameOfMethod(cp.method, selector_);
        // The same method in another frame, such as a recursive call, has its own locals and must
        // not stand in for the one inspected.
        if (!f || f->localsBase() != localsBase_) return false;
        JavaLocalVarCache* cache = scope_.files.localsOf(cp.method);
        if (!cache) return false;
        const std::string& first = hasRoot_ ? root_.name : current_.name;
        int idx = cache->covering(first, f->pc());
        // No variable of this name covers the current pc. A same-named one is taken over only so
        // that typeName can still answer; the result stays false and the value stale.
        if (idx < 0) {
            if (indexes_.empty()) {
                int j = cache->sameName(first, f->pc());
                if (j >= 0) {
                    current_ = JavaValues::localInFrame(*cache, j, f->localsBase(), f->pc());
                    keepType_ = true;  // its type can still be shown
                }
            }
            return false;
        }
        JavaVarInfo v = JavaValues::localInFrame(*cache, idx, f->localsBase(), f->pc());
        // With a path the local is where the walk starts; without one it is the inspected value
        // itself.
        if (indexes_.empty())
            current_ = v;
        else
            root_ = v;
    }
    return walkPath();
}

bool JavaInspector::revalidate() {
    if (scope_.deferred) {
        markStale();
        return false;
    }
    // Within one generation the earlier outcome stands. The new number is stored before the
    // attempt, so a failed search is not repeated until the generation changes again.
    if (generation_ == scope_.generation) return !(kind_ & STALE);
    generation_ = scope_.generation;
    kind_ &= ~STALE;
    keepType_ = false;
    if (refind()) return true;
    markStale();
    return false;
}

int32_t JavaInspector::kind() const {
    return isCompound(current_) ? 0 : 1;
}

int32_t JavaInspector::flags() {
    if (scope_.deferred) return STALE;
    revalidate();
    return kind_;
}

uint32_t JavaInspector::memberCount() {
    if (!revalidate()) return 0;
    if (kind_ & RANGE) return uint32_t(rangeEnd_ - rangeStart_);
    return scope_.values.memberCount(current_);
}

std::string JavaInspector::typeName() {
    // keepType_ lets a local that is out of scope show its type although its value is gone.
    if (revalidate() || keepType_) return JavaValues::typeText(current_);
    return {};
}

std::string JavaInspector::value() {
    std::string out;
    if (revalidate()) scope_.values.format(current_, hex_, out);
    return out;
}

void JavaInspector::setRange(int32_t start, int32_t count) {
    if (scope_.deferred || current_.descriptor.empty() || current_.descriptor[0] != '[') return;
    kind_ &= ~RANGE;
    rangeStart_ = rangeEnd_ = 0;
    int64_t total = scope_.values.memberCount(current_);
    // A start outside the array or a count below 1 leaves no range, so all elements show again.
    if (start >= 0 && start < total && count > 0) {
        // The sum is made in 64 bits so that a large count cannot overflow. With 10 elements,
        // start 4 and count 3 give 4 up to but not including 7; start 0 and count 20 are cut to 10
        // and set no flag, since that is the whole array.
        int64_t end = std::min<int64_t>(int64_t(start) + count, total);
        rangeStart_ = start;
        rangeEnd_ = int32_t(end);
        if (start > 0 || end < total) kind_ |= RANGE;
    }
}

int32_t JavaInspector::getMember(uint32_t n, Member& out) {
    out = Member{};
    bool valid = revalidate();
    uint32_t total = valid ? scope_.values.memberCount(current_) : 0;
    uint64_t index = n;
    bool inRange;
    if (valid && (kind_ & RANGE)) {
        // n counts from the start of the range: in 4 to 7, n = 2 reads element 6 and n = 3 is
        // refused. The 64-bit index keeps a large n from wrapping.
        index += uint64_t(rangeStart_);
        inRange = index < uint64_t(rangeEnd_);
    } else {
        inRange = valid && index < total;
    }
    JavaVarInfo* m = inRange ? scope_.values.member(current_, uint32_t(index)) : nullptr;
    if (!m) {
        // 2 tells that the value has members but not this one; 0 that it has none or could not be
        // found again.
        out.error = total > 0 ? 2 : 0;
        return ERR_EVAL;
    }
    scope_.values.setUpDetails(*m);
    scope_.values.format(*m, hex_, out.value);
    out.name = m->name;
    out.type = JavaValues::typeText(*m);
    out.editable = JavaValues::displayKind(*m) == SIMPLE ? 3 : 2;
    out.flags = m->flags;
    return 0;
}

// Answers 0 when the text was taken, 1 when it could not be parsed for this type, and -1 when the
// value is stale or not a simple one.
int32_t JavaInspector::changeValue(const std::string& text) {
    if (!revalidate() || !(kind_ & SIMPLE)) return -1;
    return scope_.values.parse(current_, text) ? 0 : 1;
}

int32_t JavaInspector::setOptions(int32_t supers, int32_t interfaces, int32_t word, int32_t x,
                                  int32_t hexRequest) {
    if (scope_.deferred) return -1;
    // Hex display needs both a nonzero request and x equal to 0.
    hex_ = hexRequest != 0 && x == 0;
    includeSuper_ = supers != 0;
    includeInterfaces_ = interfaces != 0;
    applyInclude(current_);
    option_ = word;
    return 1;
}

std::unique_ptr<JavaInspector> JavaInspector::memberInspector(uint32_t n) {
    if (!revalidate()) return nullptr;
    std::unique_ptr<JavaInspector> c(new JavaInspector(*this));
    // A range shifts the number: with a range starting at 4, member 1 is element 5. Without one
    // rangeStart_ is 0.
    if (!c->descend(n + uint32_t(rangeStart_))) return nullptr;
    c->setTitle();
    return c;
}

namespace {

std::unique_ptr<JavaInspector> inspectPieces(JavaInspectScope& scope, const std::string& e,
                                             JavaPosition pos, int32_t selector) {
    // "a.b[2]" splits into "a", looked up by name, and ".b[2]", followed by applyPath. A text
    // without a separator, or starting with one, has no such head and is refused.
    size_t cut = e.find_first_of(".[");
    if (cut == 0 || cut == std::string::npos) return nullptr;
    auto in = inspectJavaExpression(scope, e.substr(0, cut), pos, selector);
    if (!in || !in->applyPath(e.substr(cut))) return nullptr;
    return in;
}

}  // namespace

// The first match wins, in the order locals, static fields, classes. A text with an index is split
// at once; a dotted one is first tried whole, because a class name can itself contain dots, and is
// split only when that fails.
std::unique_ptr<JavaInspector> inspectJavaExpression(JavaInspectScope& scope, const std::string& text,
                                                     JavaPosition pos, int32_t selector) {
    if (text.empty() || scope.stack.frames.empty()) return nullptr;
    pos = scope.resolve(pos);
    std::string e = decodeEscapes(text);
    if (e.find('[') != std::string::npos) return inspectPieces(scope, e, pos, selector);
    JavaFiles& files = scope.files;
    JavaCodePos cp = files.positionToCode(pos.file, uint32_t(pos.line));
    JavaVarInfo v;
    bool found = false;
    if (cp.method) {
        JavaLocalVarCache* cache = files.localsOf(cp.method);
        const JavaFrame* f = scope.stack.frameOfMethod(cp.method, selector);
        int idx = cache && f ? cache->find(e, f->pc()) : -1;
        if (idx >= 0) {
            v = JavaValues::localInFrame(*cache, idx, f->localsBase(), f->pc());
            found = true;
        }
    }
    if (!found && cp.cls && files.readFields(cp.cls)) {
        for (const JavaVarInfo& fld : cp.cls->fields)
            if ((fld.flags & JavaVarInfo::STATIC) && fld.name == e) {
                v = fld;
                found = true;
                break;
            }
    }
    if (!found) {
        for (const auto& c : files.classes()) {
            size_t dot = c->name.rfind('.');
            // The full name or its last part matches: "Counter" finds "pkg.Counter". Of several
            // such classes the first in the list is taken.
            if (c->name == e || (dot != std::string::npos && c->name.compare(dot + 1, std::string::npos, e) == 0)) {
                v = JavaValues::classValue(c.get());
                found = true;
                break;
            }
        }
    }
    if (found) return JavaInspector::make(scope, v, pos, selector);
    if (e.find('.') != std::string::npos) return inspectPieces(scope, e, pos, selector);
    return nullptr;
}

int32_t evaluateJava(JavaInspectScope& scope, const std::string& e, char* buf, int32_t len,
                     int32_t& flags, JavaPosition pos, const JavaEvalCallback& callback,
                     int32_t& errorColumn, std::unique_ptr<JavaInspector>* kept) {
    errorColumn = -1;
    flags = 0;
    if (kept) kept->reset();
    if (pos.empty()) {
        if (scope.stack.frames.empty()) return ERR_EVAL;
        pos = scope.resolve(pos);
    }
    // A text with none of these characters may be a plain name or path, so the lookup is tried
    // first; if it finds nothing, the callback still gets the text.
    if (e.find_first_of("(+-!~*/%<>=&^|?") == std::string::npos) {
        if (auto in = inspectJavaExpression(scope, e, pos, 0)) {
            if (in->flags() & JavaInspector::SIMPLE) flags = 1;
            copyText(buf, len, in->value());
            errorColumn = 0;
            if (kept) *kept = std::move(in);
            return 0;
        }
    }
    JavaCodePos cp = scope.files.positionToCode(pos.file, uint32_t(pos.line));
    if (!cp.cls || !cp.method || !callback || !buf || len <= 0) return ERR_EVAL;
    // Emptied first so that a callback that writes nothing leaves an empty text; the last byte is
    // set afterwards to bound whatever it wrote.
    buf[0] = 0;
    callback(len, buf, pos, e);
    buf[len - 1] = 0;
    int32_t column = 0;
    if (takeEvaluationError(buf, len, column)) {
        errorColumn = column;
        return ERR_EVAL;
    }
    errorColumn = 0;
    return 0;
}

int32_t modifyJava(JavaInspectScope& scope, std::unique_ptr<JavaInspector>& kept,
                   const std::string& text, char* buf, int32_t len, int32_t& out,
                   const JavaEvalCallback& callback) {
    out = -1;
    if (!kept || !buf || len <= 0) return ERR_MODIFY;
    // The caller's inspector is set aside during the evaluation and put back before the result is
    // checked, so a failed evaluation does not lose it.
    std::unique_ptr<JavaInspector> aside = std::move(kept);
    int32_t flags = 0, column = 0;
    int32_t r = evaluateJava(scope, text, buf, len, flags, JavaPosition{}, callback, column, nullptr);
    kept = std::move(aside);
    if (r != 0) return ERR_MODIFY;
    std::string result(buf, strnlen(buf, size_t(len)));
    if (kept->changeValue(result) != 0) return ERR_MODIFY;
    out = 0;
    // The buffer held the evaluated text; it now answers the value as the inspector shows it after
    // the change.
    copyText(buf, len, kept->value());
    return 0;
}

// Reports the method's locals before the class's fields. An answer of 0 to the first ends the
// listing, and the count includes the scope that was answered so.
int32_t javaScopes(JavaInspectScope& scope, JavaPosition pos,
                   const std::function<int32_t(const JavaScope&)>& callback) {
    if (!callback) return 0;
    pos = scope.resolve(pos);
    JavaCodePos cp = scope.files.positionToCode(pos.file, uint32_t(pos.line));
    int32_t n = 0;
    if (cp.method) {
        ++n;
        JavaScope locals;
        locals.method = cp.method;
        if (callback(locals) == 0) return n;
    }
    if (cp.cls) {
        ++n;
        JavaScope fields;
        fields.cls = cp.cls;
        callback(fields);
    }
    return n;
}

int32_t javaVariables(JavaInspectScope& scope, const JavaScope& s, int32_t selector, int32_t first,
                      int32_t flags, const std::function<int32_t(const JavaVariable&)>& callback) {
    if (!callback) return 0;
    // first counts from 1: 3 starts at index 2, while 1 and anything below it start at the
    // beginning.
    size_t from = first > 1 ? size_t(first - 1) : 0;
    int32_t n = 0;
    auto report = [&](JavaVarInfo& v, int32_t kind) {
        JavaVariable out;
        // Kind 8 marks class fields; an instance field has no location there because no object is
        // given.
        out.hasLocation = v.located && !(kind == 8 && !(v.flags & JavaVarInfo::STATIC));
        out.flags = v.flags;
        out.scopeKind = kind;
        out.location = v.location;
        out.name = v.name;
        if (out.hasLocation) scope.values.setUpDetails(v);  // an array's length, an object's class
        out.type = JavaValues::typeText(v);
        // Either of the two low flag bits leaves the value out; 0x8 asks for hex.
        if (out.hasLocation && !(flags & 0x3)) scope.values.format(v, (flags & 0x8) != 0, out.value);
        ++n;
        return callback(out);
    };
    if (s.method) {
        JavaLocalVarCache* cache = scope.files.localsOf(s.method);
        if (!cache) return 0;
        const JavaFrame* f = scope.stack.frameOfMethod(s.method, selector);
        for (size_t i = from; i < cache->vars.size(); ++i) {
            // Without a frame there is no place to read from, so only the names are reported.
            if (!f) {
                JavaVariable out;
                out.scopeKind = 1;
                out.name = cache->vars[i].name;
                ++n;
                if (callback(out) == 0) break;
                continue;
            }
            int idx = int(i);
            // Among variables of the same name the one chosen for the current pc is shown; if none
            // is chosen, the entry itself is.
            if (cache->vars[i].flags & JavaVarInfo::DUPLICATE) {
                int picked = cache->sameName(cache->vars[i].name, f->pc());
                if (picked >= 0) idx = picked;
            }
            JavaVarInfo v = JavaValues::localInFrame(*cache, idx, f->localsBase(), f->pc());
            if (report(v, 1) == 0) break;
        }
        return n;
    }
    if (s.cls && scope.files.readFields(s.cls)) {
        for (size_t i = from; i < s.cls->fields.size(); ++i) {
            // Works on a copy, because report sets up details on what it is given and the class's
            // own field list should stay as read.
            JavaVarInfo v(s.cls->fields[i]);
            if (report(v, 8) == 0) break;
        }
    }
    return n;
}

}  // namespace dbk
