// NativeLowering: rebuilds the attributed, flattened trees of a generated unit as back-end
// compilations (one per top-level class), functions, statements and expression nodes.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "LoweringContext.h"

namespace kavo {

class ClassSymbol;
class CompilationUnitNode;
class MethodSymbol;
class Name;
class Symbol;
class TreeNode;
class Type;
class VariableSymbol;

class NativeLowering {
  public:
    // The interned names and the operator tables. Called at start-up.
    static void initStatics();
    // The phase loop's queue-D step: lowers one unit with a new empty context. A unit whose
    // classes need runtime entry points the runtime class lacks is reported (313) and skipped.
    static void lowerCompilationUnit(CompilationUnitNode* unit);
    // Forgets that the trace was opened (the next unit opens it again); called as each compile
    // starts.
    static void resetRun();

    // Appends the tree's statements to list; returns the new list (Part of the statement
    // dispatcher: units, classes and methods come through here too).
    static int32_t lowerStatement(TreeNode* tree, int32_t list, const LoweringContext& context);
    // A back-end node for the expression, converted to the expected type (none: nullptr; the void
    // type: a statement node).
    static int32_t lowerExpression(TreeNode* tree, Type* expected, const LoweringContext& context);

    static int32_t symbolHandle(Symbol* symbol, const LoweringContext& context);
    static int32_t typeHandle(Type* type, const LoweringContext& context);
    static int32_t vmtSymbolOf(Type* type, const LoweringContext& context);
    static int32_t procedureOf(Symbol* symbol);
    static void lowerWarning(const std::string& text);
    static int32_t lineOf(const TreeNode* tree);
    static int32_t lineOfPosition(int position);

    // The node kind of a binary operator or assignment tag (30-60) in an operand column, -1
    // where there is none.
    static int32_t operatorKind(int tag, int column);
    static int32_t unaryKind(int row, int column);
    // The operand column of a type: 0 int-like and references, 1 long, 2 float and double.
    static int operandColumn(Type* type);

  private:
    friend struct LoweringAccess;

    // ---- units, classes, methods (NativeLowering.cpp)
    static int32_t lowerUnit(TreeNode* tree, int32_t list, const LoweringContext& context);
    static int32_t lowerClass(TreeNode* tree, int32_t list, const LoweringContext& context);
    static int32_t lowerMethod(TreeNode* tree, int32_t list, const LoweringContext& context);
    static int32_t classInitPrologue(int position, int32_t body, const LoweringContext& context);
    static int32_t importedProc(MethodSymbol* m, const LoweringContext& context);

    // ---- statements (NativeLoweringStatements.cpp)
    static int32_t lowerStatements(const std::vector<TreeNode*>& trees, int32_t list,
                                   const LoweringContext& context);
    static int32_t lowerForList(const std::vector<TreeNode*>& trees, int32_t list,
                                const LoweringContext& context);
    static int32_t lowerVarDecl(TreeNode* tree, int32_t list, const LoweringContext& context);
    static int32_t lowerExprStatement(TreeNode* expr, int32_t list,
                                      const LoweringContext& context);
    static int32_t lowerIf(TreeNode* tree, int32_t list, const LoweringContext& context);
    static int32_t lowerWhile(TreeNode* tree, int32_t list, const LoweringContext& context);
    static int32_t lowerDoWhile(TreeNode* tree, int32_t list, const LoweringContext& context);
    static int32_t lowerFor(TreeNode* tree, int32_t list, const LoweringContext& context);
    static int32_t lowerLabel(TreeNode* tree, int32_t list, const LoweringContext& context);
    static int32_t lowerBreak(TreeNode* tree, int32_t list, const LoweringContext& context);
    static int32_t lowerContinue(TreeNode* tree, int32_t list, const LoweringContext& context);
    static int32_t lowerReturn(TreeNode* tree, int32_t list, const LoweringContext& context);
    static int32_t lowerThrow(TreeNode* tree, int32_t list, const LoweringContext& context);
    static int32_t lowerTry(TreeNode* tree, int32_t list, const LoweringContext& context);
    static int32_t lowerSwitch(TreeNode* tree, int32_t list, const LoweringContext& context);
    static int32_t conditionStatement(TreeNode* condition, const LoweringContext& context);
    static int32_t orEmpty(int32_t statement);
    static int32_t gotoLabel(int32_t label, int32_t list, int32_t line);
    static int32_t newLabelSymbol(Name* name);
    static int32_t newLabelStatement();

    // ---- operators, names, constants (NativeLoweringExpressions.cpp)
    static int32_t makeExprNode(int32_t kind, TreeNode* tree, int32_t left, int32_t right,
                                Type* expected, const LoweringContext& context);
    static int32_t convertTo(int32_t node, Type* from, Type* to, const LoweringContext& context);
    static int32_t argCell(int32_t value, int32_t next);
    static int32_t argList(const std::vector<TreeNode*>& trees, Type* expected,
                           const LoweringContext& context);
    // checked: the argument that is an outer instance to check for null (or none).
    static int32_t paramArgList(const std::vector<TreeNode*>& trees,
                                const std::vector<Type*>& types, const LoweringContext& context,
                                TreeNode* checked = nullptr);
    static int32_t constantNode(Type* constant, const LoweringContext& context);
    static int32_t lowerLiteral(TreeNode* tree, Type* expected, const LoweringContext& context);
    static int32_t lowerIdent(TreeNode* tree, Type* expected, const LoweringContext& context);
    static int32_t lowerSelect(TreeNode* tree, Type* expected, const LoweringContext& context);
    static int32_t lowerIndex(TreeNode* tree, Type* expected, const LoweringContext& context);
    static int32_t indexNode(TreeNode* tree, int32_t array, int32_t index,
                             const LoweringContext& context);
    static int32_t lowerConditional(TreeNode* tree, Type* expected,
                                    const LoweringContext& context);
    static int32_t lowerBinary(TreeNode* tree, Type* expected, const LoweringContext& context);
    static int32_t binaryNode(TreeNode* tree, int tag, Symbol* op, Type* resultType, int32_t left,
                              Type* leftType, TreeNode* rightTree, Type* expected,
                              const LoweringContext& context);
    static int32_t lowerAssign(TreeNode* tree, Type* expected, const LoweringContext& context);
    static int32_t lowerUnary(TreeNode* tree, Type* expected, const LoweringContext& context);

    // ---- compound assignments computed in another type (NativeLoweringCompound.cpp)
    static bool needsRecompute(TreeNode* assign);
    static int32_t lowerRecomputed(TreeNode* assign, int32_t* list, Type* expected,
                                   const LoweringContext& context);

    // ---- evaluations kept for their effect (NativeLoweringEffects.cpp)
    // A tree whose evaluation can neither throw nor change anything: a name, this, super, a
    // literal, a class, or a static field selected from such a tree.
    static bool isEffectFree(TreeNode* tree);
    // The qualifier of a static member selected through an expression (make().count), lowered
    // for its effect; 0 when the tree is no such selection or its qualifier has no effect.
    static int32_t staticQualifier(TreeNode* tree, const LoweringContext& context);
    // node after effect: with a void expected type a statement list (the effect's value dropped
    // first), otherwise NK_SEQ(effect, node); node itself when there is no effect.
    static int32_t afterEffect(int32_t effect, int32_t node, Type* expected, TreeNode* tree);
    // An assignment's or increment's target without the effect of a static member's qualifier.
    static int32_t lowerTarget(TreeNode* tree, Type* expected, const LoweringContext& context);
    // The outer instance of o.new or o.super(), read at its method-table word before it is
    // passed on, so that a null one throws NullPointerException.
    static int32_t nullChecked(TreeNode* outer, Type* expected, const LoweringContext& context);

    // ---- calls, creation, type tests, strings (NativeLoweringCalls.cpp)
    static int32_t receiverOf(TreeNode* method, const LoweringContext& context);
    static int32_t lowerCall(TreeNode* tree, Type* expected, const LoweringContext& context);
    static int32_t lowerNewInstance(TreeNode* tree, Type* expected,
                                    const LoweringContext& context);
    static int32_t lowerNewArray(TreeNode* tree, Type* expected, const LoweringContext& context);
    static int32_t lowerArrayInit(TreeNode* tree, Type* expected, const LoweringContext& context);
    static int32_t lowerTypeTest(TreeNode* tree, Type* expected, const LoweringContext& context);
    static int32_t stringConversion(TreeNode* operand, const LoweringContext& context);
    static int32_t stringConversionOf(int32_t node, Type* type, const LoweringContext& context);
    static int32_t concatNode(int32_t left, int32_t right, const LoweringContext& context);
    static int32_t lowerConcat(TreeNode* tree, Type* expected, const LoweringContext& context);

  public:
    // ---- runtime entry points (NativeLoweringEntryPoints.cpp)
    // The allocation routine of that name: with -unsafe the member of the class when it has
    // one, else the runtime class's member (null when neither has it).
    static Symbol* entryPoint(Name* name, Type* ownType);
    static Name* arrayEntryName(int dimensions, Type* element);
    // Reports 313 for every entry point the unit's classes need and the runtime lacks; true
    // when there was none.
    static bool checkEntryPoints(CompilationUnitNode* unit);
    // A top-level class declaration of a unit (with its class symbol).
    static bool isClassDeclaration(TreeNode* tree);

  private:

    static bool prepared;
    static Type* byteArrayType;
    static std::unordered_set<Symbol*> importedProcs;
    // Compiler-made locals of the current method (numbered for their names).
    static int temporaries;

  public:
    // The interned names the lowering uses.
    struct Names {
        Name *javaAlloc, *allocArrayConstr, *allocObjArrayConstr, *initClass, *initInterface,
            *declareRoot, *valueOf, *concat, *empty, *initialized, *thisName;
    };
    static const Names& names() { return names_; }

  private:
    static Names names_;
    // A compiler-made local of the current method holding value; returns its symbol handle.
    static VariableSymbol* newTemporary(Type* type, const LoweringContext& context);
};

}  // namespace kavo
