// ClassDeclNode: a class or interface declaration (tag 16), from its parse to its class file.
#pragma once

#include <unordered_map>
#include <vector>

#include "IStoreEntry.h"

#include "BlockNode.h"
#include "DeclNode.h"

namespace kavo {

class ClassSymbol;
class MethodSymbol;
class Scope;
class Symbol;
class Type;

class ClassDeclNode : public DeclNode {
  public:
    void printPrec(int precedence) override;  // NodePrinting.cpp
    CheckContext* env = nullptr;  // the class's environment, made by the enter step
    TreeNode* extending;          // the extends clause of a class, or none
    std::vector<TreeNode*>
        implementing;                   // implements list of a class, extends list of an interface
    BlockNode* body;                    // the members
    Scope* completing = nullptr;        // signature scope while completing and until attributed
    MethodSymbol* clinitSym = nullptr;  // "<clinit>", made by attribution

    // An anonymous class has no name (none).
    ClassDeclNode(int position, int mods, Name* name, TreeNode* extending,
                  std::vector<TreeNode*> implementing, BlockNode* body)
        : DeclNode(position, TreeTags::kClassDecl, mods, name),
          extending(extending),
          implementing(std::move(implementing)),
          body(body) {}

    void enter(CheckContext* env) override;
    void complete(CheckContext* env) override;
    Type* attr(CheckContext* env, int kindMask, Type* expected) override;

    // Reports the first cycle of this(...) calls among the constructors.
    void checkConstructorCycles(const std::vector<TreeNode*>& members);
    // Moves field initialisers and initializer blocks into the constructors and "<clinit>".
    void normalize();
    // Generates the class and writes its class file (under outputDir, or beside the source).
    void genClassFile(const StoreRef& outputDir);
    // The entry the class file of c goes to; none when it cannot be created.
    StoreRef outputFile(const StoreRef& outputDir, ClassSymbol* c);

    // Completes a class declared from source before its supertypes or members are needed.
    static void completeIfPending(Symbol* c);
    // Classes entered but not yet completed, with their declarations.
    static std::unordered_map<Symbol*, ClassDeclNode*> uncompleted;

  private:
    // Classes that took their superclass's members while some class was still entering its
    // members (a member class that extends its enclosing class): linked again, in this order,
    // when that class is done, so that members declared after them are inherited too.
    static std::vector<ClassSymbol*> linkedEarly;
    static int membersCompleting;

    bool supertypesSet = false;  // the cycle report set the supertypes while completing

    ClassSymbol* classSym() const;
    Symbol* attrSupertype(CheckContext* env, TreeNode* tree, int role);
    void addDefaultConstructor();
    bool hasErroneousSupertype() const;
    Symbol* findUnimplemented(ClassSymbol* c, ClassSymbol* d);
    void checkInterfaceMethods(ClassSymbol* c, ClassSymbol* d);
    void addMissingInterfaceMethods(ClassSymbol* c, ClassSymbol* d);
    void addAbstractMethod(Symbol* m);
    TreeNode* makeTypeTree(Type* t);
};

}  // namespace kavo
