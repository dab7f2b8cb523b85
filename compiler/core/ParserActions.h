// ParserActions: the constructs the parser reports, one operation each, and the four facts about
// the last node made.
#pragma once

#include <cstdint>
#include <string>

#include "IStoreEntry.h"

namespace kavo {

class Name;
class ObjectBuffer;
class TreeNode;
class Type;

// The defaults do nothing and answer nothing; the parser runs with TreeBuildingActions.
class ParserActions {
  public:
    // Facts about the last node made, read by the parser to choose between readings.
    uint8_t mayBeExpr = 0;  // it can stand as an expression (be qualified, called)
    uint8_t mayBeType = 0;  // it can stand as a type
    int lastTag = 0;
    int lastPos = 0;

    ParserActions() = default;
    virtual ~ParserActions() = default;

    virtual TreeNode* newArrayInit(int, ObjectBuffer* /*elements*/, TreeNode* /*arrayType*/) {
        return nullptr;
    }
    virtual TreeNode* newCall(int, TreeNode* /*method*/, ObjectBuffer* /*args*/) { return nullptr; }
    virtual TreeNode* newAssign(int, int /*tag*/, TreeNode* /*target*/, TreeNode* /*value*/) {
        return nullptr;
    }
    virtual TreeNode* newBinary(int, int /*tag*/, TreeNode* /*lhs*/, TreeNode* /*rhs*/) {
        return nullptr;
    }
    virtual TreeNode* newBlock(int, ObjectBuffer* /*stats*/) { return nullptr; }
    virtual TreeNode* newBlockSpan(int, int /*endPos*/, ObjectBuffer* /*stats*/, int /*flags*/) {
        return nullptr;
    }
    virtual TreeNode* newBreak(int, Name* /*label*/) { return nullptr; }
    virtual TreeNode* newCase(int, TreeNode* /*label*/, ObjectBuffer* /*stats*/) { return nullptr; }
    // Called before a class body is read.
    virtual void beginClassBody(int, Name* /*name*/, bool /*inMember*/) {}
    virtual TreeNode* newClassDecl(int, Name* /*name*/, int /*mods*/, TreeNode* /*extending*/,
                                   ObjectBuffer* /*implementing*/, TreeNode* /*body*/) {
        return nullptr;
    }
    virtual TreeNode* newIf(int, int /*tag*/, TreeNode* /*cond*/, TreeNode* /*thenPart*/,
                            TreeNode* /*elsePart*/) {
        return nullptr;
    }
    virtual TreeNode* newContinue(int, Name* /*label*/) { return nullptr; }
    virtual TreeNode* newDoWhile(int, TreeNode* /*body*/, TreeNode* /*cond*/) { return nullptr; }
    virtual TreeNode* newExprStatement(int, TreeNode* /*expr*/) { return nullptr; }
    virtual TreeNode* newFor(int, ObjectBuffer* /*init*/, TreeNode* /*cond*/,
                             ObjectBuffer* /*step*/, TreeNode* /*body*/) {
        return nullptr;
    }
    virtual TreeNode* newMethodDecl(int, int /*tag*/, Name* /*name*/, int /*mods*/,
                                    TreeNode* /*resultType*/, ObjectBuffer* /*params*/,
                                    ObjectBuffer* /*thrown*/, TreeNode* /*body*/) {
        return nullptr;
    }
    virtual TreeNode* newIdent(int, Name*) { return nullptr; }
    virtual TreeNode* newImport(int, TreeNode* /*qualid*/) { return nullptr; }
    virtual TreeNode* newLabelled(int, Name* /*label*/, TreeNode* /*body*/) { return nullptr; }
    virtual TreeNode* newLiteral(int, int /*tag*/, Type* /*value*/) { return nullptr; }
    virtual TreeNode* newInstance(int, TreeNode* /*outer*/, TreeNode* /*clazz*/,
                                  ObjectBuffer* /*args*/, TreeNode* /*classBody*/) {
        return nullptr;
    }
    virtual TreeNode* newArray(int, TreeNode* /*elemType*/, ObjectBuffer* /*dims*/) {
        return nullptr;
    }
    virtual TreeNode* newPackage(int, TreeNode* /*qualid*/) { return nullptr; }
    virtual TreeNode* newReturn(int, TreeNode* /*expr*/) { return nullptr; }
    virtual TreeNode* newSelect(int, TreeNode* /*qualifier*/, Name*) { return nullptr; }
    virtual TreeNode* newThisOrSuper(int, int /*tag*/, TreeNode* /*qualifier*/) { return nullptr; }
    virtual TreeNode* newIndex(int, TreeNode* /*indexed*/, TreeNode* /*index*/) { return nullptr; }
    virtual TreeNode* newSwitch(int, TreeNode* /*selector*/, ObjectBuffer* /*cases*/) {
        return nullptr;
    }
    virtual TreeNode* newSynchronized(int, TreeNode* /*lock*/, TreeNode* /*body*/) {
        return nullptr;
    }
    virtual TreeNode* newThrow(int, TreeNode* /*expr*/) { return nullptr; }
    // The parser never calls it: the compile driver makes its units itself.
    virtual TreeNode* newCompilationUnit(ObjectBuffer* /*defs*/, const StoreRef& /*source*/) {
        return nullptr;
    }
    virtual TreeNode* newTry(int, TreeNode* /*body*/, ObjectBuffer* /*catchers*/,
                             TreeNode* /*finalizer*/) {
        return nullptr;
    }
    virtual TreeNode* newTypeIdent(int, Name*) { return nullptr; }
    virtual TreeNode* newTypeTest(int, int /*tag*/, TreeNode* /*expr*/, TreeNode* /*clazz*/) {
        return nullptr;
    }
    virtual TreeNode* newUnary(int, int /*tag*/, TreeNode* /*operand*/) { return nullptr; }
    virtual TreeNode* newArrayType(int, TreeNode* /*elemType*/) { return nullptr; }
    virtual TreeNode* newVarDecl(int, Name*, int /*mods*/, TreeNode* /*varType*/,
                                 TreeNode* /*init*/) {
        return nullptr;
    }
    virtual TreeNode* newWhile(int, TreeNode* /*cond*/, TreeNode* /*body*/) { return nullptr; }

    // Lists (pooled object buffers).
    virtual ObjectBuffer* newList() { return nullptr; }
    virtual void append(ObjectBuffer* /*list*/, TreeNode* /*tree*/) {}
    // The only element of a list of one; none otherwise.
    virtual TreeNode* singleElement(ObjectBuffer* /*list*/) { return nullptr; }

    // Literal constants.
    virtual Type* stringConstant(int /*tag*/, const std::u16string& /*text*/) { return nullptr; }
    virtual Type* intConstant(int /*tag*/, int32_t) { return nullptr; }
    virtual Type* longConstant(int /*tag*/, int64_t) { return nullptr; }
    virtual Type* floatConstant(int /*tag*/, float) { return nullptr; }
    virtual Type* doubleConstant(int /*tag*/, double) { return nullptr; }
};

}  // namespace kavo
