// CompilerUtil: assertions, joins, array helpers, index sorts and the compiler's predefined names.
#pragma once

#include <string>
#include <vector>

namespace kavo {

class Name;

class CompilerUtil {
  public:
    // Predefined interned names, made by init().
    static Name* initName;         // "<init>"
    static Name* clinitName;       // "<clinit>"
    static Name* thisName;         // "this"
    static Name* superName;        // "super"
    static Name* className;        // "class"
    static Name* errorName;        // "<error>"
    static Name* evalSupportName;  // "tessaly.compiler.loader.EvalSupport"

    // Interns the predefined names; needs the name pool. Safe to call again.
    static void init();

    // Raise CompilerFault "assertion failed" (with ": " and the text) when the condition is false.
    // check is inline: code generation checks its invariants at every instruction.
    static void check(bool condition) {
        if (!condition) checkFailed();
    }
    static void checkWithText(bool condition, const std::string& text);

    [[noreturn]] static void checkFailed();

    // The texts joined by ", ".
    static std::u16string join(const std::vector<std::u16string>& texts);

    // The interned name after the last '.', or the whole name when it has none.
    static Name* afterLastDot(Name* name);
    // The interned name before the last '.'; none when there is no '.' or that part is empty.
    static Name* beforeLastDot(Name* name);

    // The first array, then the second.
    template <typename T>
    static std::vector<T> concat(const std::vector<T>& a, const std::vector<T>& b) {
        std::vector<T> out(a);
        out.insert(out.end(), b.begin(), b.end());
        return out;
    }
    // Text concatenation that answers the other text when one side is none.
    static const std::u16string* concatText(const std::u16string* a, const std::u16string* b,
                                            std::u16string& storage);

    // Sorts keys[low..high] ascending (Hoare quicksort), applying every exchange to `parallel`.
    static void sortIndexes(int* keys, int* parallel, int low, int high);
    // The permutation that orders the first `count` keys ascending (unsigned 16-bit compare);
    // the keys are sorted in place.
    static std::vector<int> sortedIndexesOfChars(char16_t* keys, int count);
};

}  // namespace kavo
