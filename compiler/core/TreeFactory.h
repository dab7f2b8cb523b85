// TreeFactory: makes tree nodes at a current position for code that synthesises trees.
#pragma once

#include <vector>

#include "RunArena.h"

namespace kavo {

class ClassSymbol;
class CompilationUnitNode;
class Name;
class QueueList;
class TreeNode;

class TreeFactory {
  public:
    KAVO_RUN_LIFETIME

    int position;                         // given to every node made
    CompilationUnitNode* unit = nullptr;  // decides whether a class may be named simply
    ClassSymbol* currentClass = nullptr;  // the class whose code is being synthesised

    explicit TreeFactory(int position = 0) : position(position) {}
    virtual ~TreeFactory() = default;

    // Sets the position and answers the previous one.
    int setPos(int p) {
        int old = position;
        position = p;
        return old;
    }
    // Sets the current class and answers the previous one.
    ClassSymbol* setCurrentClass(ClassSymbol* c) {
        ClassSymbol* old = currentClass;
        currentClass = c;
        return old;
    }

    // The shared factory (position 0).
    static TreeFactory* shared();

    // "x$" + n, interned.
    static Name* paramName(int n);
    // b when a is empty, a when b is empty, else a new array a then b.
    template <typename T>
    static std::vector<T*> concat(const std::vector<T*>& a, const std::vector<T*>& b) {
        if (a.empty()) return b;
        if (b.empty()) return a;
        std::vector<T*> out(a);
        out.insert(out.end(), b.begin(), b.end());
        return out;
    }
    template <typename T>
    static std::vector<T*> prepend(T* element, const std::vector<T*>& array) {
        std::vector<T*> out;
        out.reserve(array.size() + 1);
        out.push_back(element);
        out.insert(out.end(), array.begin(), array.end());
        return out;
    }
    template <typename T>
    static std::vector<T*> append(const std::vector<T*>& array, T* element) {
        std::vector<T*> out(array);
        out.push_back(element);
        return out;
    }
    // The values of the queue, in order.
    static std::vector<TreeNode*> listToArray(const QueueList& list);

    // Interned names the flattening uses: "<init>", "<clinit>", ".", "$", "this", "this0", "val$".
    static void init();
    static Name* dollarName;
    static Name* this0Name;
    static Name* valPrefixName;
};

}  // namespace kavo
