// Inspectors of Java values: one value, its path from a root variable, its members and texts,
// re-found whenever the thread has stopped again; and the lookup of an expression's value.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JavaStack.h"
#include "JavaValues.h"

namespace dbk {

// A Java source position as the IDE hands it: file number, line, symbol-table index.
struct JavaPosition {
    static constexpr int32_t kTableIndex = 32000;
    int32_t file = 0;
    int32_t line = 0;
    int32_t table = kTableIndex;
    bool empty() const { return file == 0 && line == 0; }
    static JavaPosition ofAddress(uint32_t synthetic);
};

// What the inspectors of one Java thread see: the process's classes and values, the thread's
// frames, and the generation of its register view (counted up at every unload).
struct JavaInspectScope {
    JavaInspectScope(JavaFiles& f, JavaValues& v, JavaStack& s) : files(f), values(v), stack(s) {}
    JavaFiles& files;
    JavaValues& values;
    JavaStack& stack;
    uint32_t generation = 0;
    bool deferred = false;  // an evaluation's result is outstanding: every inspector is stale

    // The top frame's position when p is empty.
    JavaPosition resolve(JavaPosition p) const;
};

class JavaInspector {
  public:
    enum KindBits : int32_t { OBJECT = 0, ARRAY = 2, STALE = 4, SIMPLE = 8, RANGE = 0x10 };

    // An inspector of a found value at a position, its frame chosen by selector; null when the
    // value has no location.
    static std::unique_ptr<JavaInspector> make(JavaInspectScope& scope, const JavaVarInfo& v,
                                               JavaPosition pos, int32_t selector);
    // An inspector of member n (counted from the range start) of this one; null when none.
    std::unique_ptr<JavaInspector> memberInspector(uint32_t n);
    // Applies the rest of an expression ("[2].x"); false (and the inspector unusable) when a
    // piece does not fit.
    bool applyPath(const std::string& rest);

    int32_t kind() const;  // 0 a class, object or array value, 1 a simple value
    int32_t flags();
    uint32_t memberCount();
    const std::string& title() const { return title_; }
    const std::string& path() const { return path_; }
    std::string typeName();
    // The formatted value; empty while invalid.
    std::string value();
    void setRange(int32_t start, int32_t count);
    int32_t rangeStart() const { return rangeStart_; }
    const JavaPosition& position() const { return pos_; }
    // Member n: 0 with its texts, or ERR 11 with error 2 when the value has members, else 0.
    struct Member {
        std::string name, type, value;
        int32_t editable = 0;  // 3 a simple changeable member, else 2
        uint16_t flags = 0;
        int32_t error = 0;
    };
    int32_t getMember(uint32_t n, Member& out);
    // 0 when valid, -1 when not.
    int32_t refresh() { return revalidate() ? 0 : -1; }
    // 0 written, 1 refused, -1 not allowed (invalid or not a simple changeable value).
    int32_t changeValue(const std::string& text);
    // -1 while a result is outstanding, else 1.
    int32_t setOptions(int32_t supers, int32_t interfaces, int32_t word, int32_t x, int32_t hex);
    bool hex() const { return hex_; }
    const JavaVarInfo& current() const { return current_; }

  private:
    explicit JavaInspector(JavaInspectScope& s) : scope_(s) {}
    JavaInspector(const JavaInspector& o);
    bool descend(uint32_t i);
    bool revalidate();
    bool refind();
    bool walkPath();
    void markStale();
    void computeKind();
    void setTitle();
    void applyInclude(JavaVarInfo& v);

    JavaInspectScope& scope_;
    JavaVarInfo current_, root_;
    bool hasRoot_ = false;  // root_ differs from current_ once the inspector descended
    int32_t kind_ = 0;
    bool hex_ = false, includeSuper_ = true, includeInterfaces_ = true;
    int32_t option_ = 0;
    bool keepType_ = false;
    int32_t rangeStart_ = 0, rangeEnd_ = 0;
    std::string title_, path_;
    std::vector<uint32_t> indexes_;
    std::vector<std::string> names_;  // the member name at each index
    JavaPosition pos_;
    int32_t selector_ = 0;
    uint32_t localsBase_ = 0;
    uint32_t generation_ = 0;
    bool isLocal_ = false;
};

// The value an expression names at a position (a local in the frame the selector chooses, a
// static field, a class), or a path from one; null when there is none.
std::unique_ptr<JavaInspector> inspectJavaExpression(JavaInspectScope& scope, const std::string& e,
                                                     JavaPosition pos, int32_t selector);

// The IDE's evaluation service: (buffer length, buffer, position, expression).
using JavaEvalCallback = std::function<void(int32_t, char*, const JavaPosition&, const std::string&)>;

// Evaluates an expression at a position: a plain name through an inspector, anything with an
// operator through the callback. Answers 0 or ERR_EVAL (11) with the error column; flags 1 when
// the value is a changeable simple one. The inspector made is kept in *kept.
int32_t evaluateJava(JavaInspectScope& scope, const std::string& e, char* buf, int32_t len,
                     int32_t& flags, JavaPosition pos, const JavaEvalCallback& callback,
                     int32_t& errorColumn, std::unique_ptr<JavaInspector>* kept);

// Changes the value of the last evaluation's inspector to the value of text (evaluated at the
// top frame). 0 with the new value's text in buf, else ERR 12; out is 0 on success, else -1.
int32_t modifyJava(JavaInspectScope& scope, std::unique_ptr<JavaInspector>& kept,
                   const std::string& text, char* buf, int32_t len, int32_t& out,
                   const JavaEvalCallback& callback);

// A scope the IDE lists variables of: a method's locals (kind 1) or a class's fields (kind 8).
struct JavaScope {
    JavaMethod* method = nullptr;
    JavaClass* cls = nullptr;
    int32_t kind() const { return method ? 1 : 8; }
};

// The scopes of a position: the method's locals, then (unless the callback answered 0 for it)
// the class's fields. Answers the number of scopes reported.
int32_t javaScopes(JavaInspectScope& scope, JavaPosition pos,
                   const std::function<int32_t(const JavaScope&)>& callback);

// One variable as getVariableInfo reports it.
struct JavaVariable {
    bool hasLocation = false;
    uint16_t flags = 0;
    int32_t scopeKind = 1;
    uint32_t location = 0;
    std::string type, value, name;
};

// The variables of a scope from the first (counted from 1): a method's locals in the frame the
// selector chooses (a duplicate name as the same-name rule picks it at the frame's bytecode), a
// class's fields. Values are formatted unless flags has bit 0x1 or 0x2 (0x8: hexadecimal). The
// walk ends when the callback answers 0; answers the number reported.
int32_t javaVariables(JavaInspectScope& scope, const JavaScope& s, int32_t selector, int32_t first,
                      int32_t flags, const std::function<int32_t(const JavaVariable&)>& callback);

}  // namespace dbk
