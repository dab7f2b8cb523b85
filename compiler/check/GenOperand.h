// GenOperand: an operand item, a value whose code is not fully emitted yet; base of the item
// family and the shared items (none, stack value, array element, this, super).
#pragma once

#include <cstdint>

namespace kavo {

class AssignOperand;
class ClassQualifierOperand;
class CondOperand;
class ConstOperand;
class GenOperand;
class JumpChain;
class LocalOperand;
class MemberOperand;
class Symbol;
class TreeNode;
class Type;
class VariableSymbol;

// The debugger-expression compiler's items, installed by it; used only in evaluation mode.
struct EvalOperandPort {
    GenOperand* (*local)(TreeNode* tree, VariableSymbol* var) = nullptr;
    GenOperand* (*self)() = nullptr;  // this and super
    GenOperand* (*staticMember)(TreeNode* tree, Symbol* member) = nullptr;
};

// Keeps the items of one class on two chains through their link field: used and free.
template <typename T>
struct OperandPool {
    T* used = nullptr;
    T* free = nullptr;
    T* take() {
        T* o = free;
        if (o) {
            free = o->link;
        } else {
            o = new T();
        }
        o->link = used;
        used = o;
        return o;
    }
    void releaseAll() {
        while (used) {
            T* o = used;
            used = o->link;
            o->link = free;
            free = o;
        }
    }
};

class GenOperand {
  public:
    static constexpr int kNone = 0;
    static constexpr int kStack = 1;
    static constexpr int kIndexed = 2;
    static constexpr int kThis = 3;
    static constexpr int kSuper = 4;
    static constexpr int kLocal = 5;
    static constexpr int kClassQualifier = 6;
    static constexpr int kField = 7;
    static constexpr int kMethod = 8;
    static constexpr int kConst = 9;
    static constexpr int kAssign = 11;
    static constexpr int kCond = 12;

    int kind;

    explicit GenOperand(int kind) : kind(kind) {}
    virtual ~GenOperand() = default;
    GenOperand(const GenOperand&) = delete;
    GenOperand& operator=(const GenOperand&) = delete;

    // Pushes the value as a value of `type`; answers the stack value (none for no value).
    virtual GenOperand* load(Type* type);
    virtual void store(Type* type);
    virtual void duplicate(Type* type);
    virtual void drop(Type* type);
    // Copies the top `width` words below the words this operand occupies.
    virtual void stash(Type* type, int32_t width);
    virtual GenOperand* makeCond();
    virtual GenOperand* coerce(Type* type, int32_t from, int32_t to);
    virtual GenOperand* coerceRef(Type* from, Type* to);
    virtual GenOperand* invoke();
    virtual GenOperand* select(TreeNode* tree, Symbol* member);
    virtual GenOperand* index();

    // Makes the shared items and installs the trees' load hook.
    static void initClass();
    // Returns every pooled item of all classes to its free chain.
    static void releaseAll();

    static GenOperand* noneOperand();
    static GenOperand* stackOperand();
    static GenOperand* indexOperand();
    static GenOperand* thisOperand();
    static GenOperand* superOperand();
    static ClassQualifierOperand* classQualifier();

    // Factories of the pooled items (each defined beside its class).
    static LocalOperand* makeLocalOperand(TreeNode* tree, int32_t number);
    // In evaluation mode the debugger-expression item of the variable instead.
    static GenOperand* makeLocalOperand(TreeNode* tree, int32_t number, VariableSymbol* var);
    // In evaluation mode reports 801 first, then makes the plain item anyway.
    static LocalOperand* makeReportingLocalOperand(TreeNode* tree, int32_t number);
    static MemberOperand* makeMemberOperand(TreeNode* tree, Symbol* member, bool nonVirtual,
                                            bool selfQualified);
    static MemberOperand* makeMemberOperand(TreeNode* tree, Symbol* member);
    static ConstOperand* makeConstOperand(Type* constant);
    static AssignOperand* makeAssignOperand(GenOperand* left);
    static CondOperand* makeCondOperand(int32_t opcode, JumpChain* trueJumps,
                                        JumpChain* falseJumps);
    static CondOperand* makeCondOperand(int32_t opcode);

    static EvalOperandPort evalPort;

  private:
    static GenOperand* shared_[5];
    static ClassQualifierOperand* classQualifier_;
};

}  // namespace kavo
