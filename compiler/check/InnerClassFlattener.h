// InnerClassFlattener: rewrites a checked unit with nested, local or anonymous classes into an
// equivalent unit of top-level classes (outer instances in "this0", captured locals in "val$"
// fields, private members reached through "access$" methods).
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "CompileArena.h"
#include "RunArena.h"
#include "TreeFactory.h"

namespace kavo {

class ClassDeclNode;
class ClassSymbol;
class CompilationUnitNode;
class MethodDeclNode;
class Symbol;
class TreeNode;
class Type;
class VariableSymbol;

// The flattener's environment: one per class being translated, and one per assignment whose
// target is being translated (so that an access method can take the assignment's code).
struct FlattenEnv {
    KAVO_COMPILE_LIFETIME(FlattenEnv)

    FlattenEnv* outer = nullptr;
    ClassSymbol* enclosingClass = nullptr;  // the class whose body is being translated
    ClassDeclNode* classTree = nullptr;     // set on the environment of that class itself
    TreeNode* assignment = nullptr;         // the remembered assignment or ++/--
    bool inConstructor = false;             // translating a constructor of enclosingClass
};

class InnerClassFlattener : public TreeFactory {
  public:
    // Flattens the unit in place: its definitions become top-level classes only.
    static void flattenUnit(CompilationUnitNode* unit);
    // One top-level definition: a class is flattened, a package clause kept, an import of a
    // member class dropped (null).
    static TreeNode* transClass(TreeNode* tree, FlattenEnv* env);
    static void flattenClass(ClassDeclNode* tree, FlattenEnv* env);

    // "access$" + number + the code's two digits.
    static Name* accessName(int number, int code);

    // Statics, rebuilt by every flattenUnit.
    static std::unordered_map<Symbol*, int> accessNumbers;
    static int accessCounter;
    static std::unordered_map<Symbol*, std::vector<int>> accessCodes;  // ascending, unique
    // The right operand types of a variable's compound assignments (codes 50-60), in the order
    // of first use: one access method per code and type, overloads of the same name.
    static std::unordered_map<Symbol*, std::vector<std::pair<int, Type*>>> compoundOperands;
    static std::unordered_map<ClassSymbol*, std::vector<VariableSymbol*>> capturedVars;
    static std::vector<ClassDeclNode*> liftedClasses;
    static std::vector<TreeNode*> pendingCalls;
    static std::vector<FlattenEnv*> pendingEnvs;
    // Protected members of another package's class reached from an inner class: the enclosing
    // class (a subclass of the member's owner) that gets the access method.
    static std::unordered_map<Symbol*, ClassSymbol*> protectedHosts;
    // Members in the order they got their access numbers.
    static std::vector<Symbol*> accessedMembers;
};

}  // namespace kavo
