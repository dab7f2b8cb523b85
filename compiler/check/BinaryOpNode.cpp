// BinaryOpNode: attribution (operator resolution, folding, reference comparison) and code
// generation of binary operators, string concatenation and the && and || jump shapes.
#include "BinaryOpNode.h"

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "AssignOperand.h"
#include "CheckContext.h"
#include "ClassFileManager.h"
#include "ClassSymbol.h"
#include "CodeGenState.h"
#include "CompilerContext.h"
#include "CondOperand.h"
#include "ConstOperand.h"
#include "ConstantFolder.h"
#include "Diagnostics.h"
#include "ExprSupport.h"
#include "GenOperand.h"
#include "LookupFailure.h"
#include "MemberOperand.h"
#include "MessageCatalog.h"
#include "MethodType.h"
#include "Name.h"
#include "NameResolver.h"
#include "OperatorSymbol.h"
#include "Symbol.h"
#include "Type.h"
#include "TypeEnvironment.h"

namespace kavo {

using namespace TypeTags;
using namespace TreeTags;

namespace {

// Checks binary operators and generates their code. attr types both operands, resolves the
// operator as a predefined method through a cache keyed by operand types, and folds two constants.
// gen then answers a constant, builds a jump condition for || and &&, or hands over to genBinary,
// which compound assignments also call with their target already generated. Attribution must come
// first, because generation reads operatorSym and the types left on the operands. Concatenation
// turns both sides into Strings and joins them with String.concat.
bool isShift(int tag) {
    return tag >= kShl && tag <= kUshr;
}

bool isComparison(int tag) {
    return tag >= kEq && tag <= kGe;
}

Name* internedName(const char* text) {
    return Name::internByteArray(std::string_view(text));
}

// The String type or a string constant.
bool isString(Type* t) {
    if (t->tag != kClass) return false;
    return t->isPrimitive() || t->typeSymbol == CompilerContext::instance().stringType->typeSymbol;
}

// A class of java.lang that the predefined environment has loaded.
ClassSymbol* coreClass(const char* fullName) {
    return CompilerContext::instance().classFileManager->getClass(internedName(fullName));
}

}  // namespace

Name* BinaryOpNode::operatorName(int tag) {
    // Names are interned on first use. The table spans kOr to kMod, so the tag of a compound
    // assignment must be reduced to its operator's tag before the call.
    static Name* names[kMod - kOr + 1] = {};
    Name*& n = names[tag - kOr];
    if (n == nullptr) n = internedName(operatorText(tag));
    return n;
}

int BinaryOpNode::precedence(int tag) {
    // One entry per tag in tag order, so a new tag needs its entry at the same place. Tag 38 has
    // index 8 and gives 2, the level of "|".
    static const int precedences[] = {0, 1, 5, 5, 6, 6, 6, 6, 2, 3, 4, 7, 7, 7, 8, 8, 9, 9, 9};
    return precedences[tag - kOr];
}

namespace {

// Operators are predefined functions that no source can declare, so the one an operator name
// resolves to depends only on the operand types: primitive types by tag, class types by class,
// other types by identity. Successful resolutions are kept per predefined environment.
// Operators take one or two operands, so a key needs no allocation.
struct OperatorKey {
    Name* name;
    std::array<const void*, 2> operands{};
    // Unused operand slots stay null, so the defaulted comparison is exact; the count tells a
    // one-operand key from a two-operand key.
    size_t count = 0;
    bool operator==(const OperatorKey&) const = default;
};

struct OperatorKeyHash {
    size_t operator()(const OperatorKey& k) const {
        size_t h = std::hash<const void*>()(k.name);
        for (size_t i = 0; i < k.count; i++) h = h * 31 + std::hash<const void*>()(k.operands[i]);
        return h;
    }
};

struct OperatorCache {
    // The predefined class that the cached operators belong to.
    ClassSymbol* environment = nullptr;
    std::unordered_map<OperatorKey, OperatorSymbol*, OperatorKeyHash> resolved;
    // The latest resolution per hash slot, looked at before the map: the same few operand
    // types come back again and again.
    static constexpr int kRecentBits = 8;
    std::array<std::pair<OperatorKey, OperatorSymbol*>, size_t{1} << kRecentBits> recent{};

    // The multiplication spreads the hash into the upper bits, and the top 8 of them pick one of
    // 256 slots. Different keys can share a slot, so the caller must still compare the key.
    std::pair<OperatorKey, OperatorSymbol*>& recentSlot(const OperatorKey& key) {
        uint64_t h = OperatorKeyHash()(key) * 0x9E3779B97F4A7C15ull;
        return recent[static_cast<size_t>(h >> (64 - kRecentBits))];
    }
};

// Hands out the one shared cache. Both stores are emptied when the predefined class has changed,
// so that no operator of an earlier environment is answered.
OperatorCache& operatorCache() {
    static OperatorCache cache;
    if (cache.environment != TypeEnvironment::predefinedClass) {
        cache.resolved.clear();
        cache.recent.fill({});
        cache.environment = TypeEnvironment::predefinedClass;
    }
    return cache;
}

// Answers no key for a missing or erroneous operand, or for more than two operands; resolution
// then runs in full without the cache.
std::optional<OperatorKey> operatorKey(Name* name, std::initializer_list<Type*> operands) {
    OperatorKey key{name};
    if (operands.size() > key.operands.size()) return std::nullopt;
    for (Type* t : operands) {
        if (!t || Type::hasErrorPart(t)) return std::nullopt;
        if (t->tag <= TypeTags::kBoolean) {
            // The tag itself serves as the pointer value, so constants share the entry of their
            // basic type: 1 + 2 and 3 + 4 have the same key.
            key.operands[key.count++] =
                reinterpret_cast<const void*>(static_cast<uintptr_t>(t->tag));
        } else if (t->tag == TypeTags::kClass) {
            if (!t->typeSymbol) return std::nullopt;
            key.operands[key.count++] = t->typeSymbol;
        } else {
            key.operands[key.count++] = t;
        }
    }
    return key;
}

}  // namespace

OperatorSymbol* BinaryOpNode::resolveOperator(int position, Name* name, CheckContext* env,
                                              std::initializer_list<Type*> operands) {
    OperatorCache& cache = operatorCache();
    std::optional<OperatorKey> key = operatorKey(name, operands);
    if (key) {
        auto& recent = cache.recentSlot(*key);
        // An unused slot has a null operator, which keeps its empty key from counting as a hit.
        if (recent.second != nullptr && recent.first == *key) return recent.second;
        if (auto found = cache.resolved.find(*key); found != cache.resolved.end()) {
            recent = {*key, found->second};
            return found->second;
        }
    }
    const std::vector<Type*> argTypes(operands);
    Symbol* s = NameResolver::resolveSimpleName(position, name, env, &argTypes, KindBits::kMethod);
    // A failed lookup has no method type, and its error has been reported by then, so the caller
    // only gets null.
    if (s->type == nullptr || s->type->tag != kMethod) return nullptr;
    auto* op = dynamic_cast<OperatorSymbol*>(s);
    if (op != nullptr && op->opcode == ConstantFolder::kStringConcat && argTypes.size() == 2 &&
        !isString(argTypes[0]) && !isString(argTypes[1])) {
        // Concatenation needs a String operand; null converts to String but is none, so
        // null + null and 1 + null have no operator.
        LookupFailure(FailureKinds::kMissingMethod)
            .report(position, expr::envClass(env), &argTypes, name);
        return nullptr;
    }
    // Only successes are kept, so a failing operator is resolved again at each use. The recent
    // slot is not filled here but by the next lookup that finds the entry in the map.
    if (op != nullptr && key) cache.resolved.emplace(std::move(*key), op);
    return op;
}

Type* BinaryOpNode::attr(CheckContext* env, int kindMask, Type* expected) {
    if (!NameResolver::checkKinds(position, KindBits::kAnyValue, kindMask)) {
        type = TypeEnvironment::anyType;
        return type;
    }
    Type* anything = TypeEnvironment::anythingType;
    Type* left =
        NameResolver::checkNonVoid(lhs->position, lhs->attr(env, KindBits::kAnyValue, anything));
    Type* right =
        NameResolver::checkNonVoid(rhs->position, rhs->attr(env, KindBits::kAnyValue, anything));
    operatorSym = resolveOperator(position, operatorName(tag), env, {left, right});
    Type* result = TypeEnvironment::anyType;
    if (operatorSym != nullptr) {
        result = operatorSym->type->resultType();
        if (left->isPrimitive() && right->isPrimitive()) {
            result = ConstantFolder::foldBinary(position, left, right, operatorSym->opcode, result);
            if (result->isPrimitive()) {
                // The operands are never generated.
                lhs->type = nullptr;
                rhs->type = nullptr;
            }
        }
        // From here on only the basic types matter: the cast test and the message should see int,
        // not one particular constant.
        if (left->isPrimitive()) left = TypeEnvironment::typeByTag[left->tag];
        if (right->isPrimitive()) right = TypeEnvironment::typeByTag[right->tag];
        int op = operatorSym->opcode;
        // A reference comparison needs a possible cast in at least one direction. Unrelated types
        // are reported, but the result type is kept, so checking goes on normally.
        if ((op == 165 || op == 166) && !NameResolver::isCastable(left, right) &&
            !NameResolver::isCastable(right, left)) {
            Diagnostics::error(position, MessageCatalog::m365, left, right);
        }
    }
    type = NameResolver::checkType(position, result, expected);
    return type;
}

GenOperand* BinaryOpNode::gen(CodeGenState* state) {
    // This test must come first: folding has cleared the operands' types, which the code below
    // would use.
    if (type->isPrimitive()) return GenOperand::makeConstOperand(type);
    GenOperand* left = lhs->gen(state);
    if (tag == kOr || tag == kAnd) {
        CondOperand* c = static_cast<CondOperand*>(left->makeCond());
        // Opcode 167 without false jumps is a condition known to be true, and 168 without true
        // jumps one known to be false. The left side then settles the result and the right side
        // gets no code, as in true || b.
        bool decided = tag == kOr ? (c->opcode == 167 && c->falseJumps == nullptr)
                                  : (c->opcode == 168 && c->trueJumps == nullptr);
        if (decided) return c;
        if (tag == kOr) {
            // For a || b, a true a jumps past b, while a's false jumps must land exactly where b's
            // code starts, so they are resolved before b is generated. The answer is b's own
            // condition, with the true jumps of both sides in one chain.
            JumpChain* trueJumps = c->jumpTrue();
            CodeGenState::resolve(c->falseJumps);
            auto* r = static_cast<CondOperand*>(rhs->gen(state)->makeCond());
            return GenOperand::makeCondOperand(
                r->opcode, CodeGenState::mergeChains(trueJumps, r->trueJumps), r->falseJumps);
        }
        // The mirror image for a && b: a false a leaves early and joins b's false jumps, and a's
        // true jumps land at the start of b.
        JumpChain* falseJumps = c->jumpFalse();
        CodeGenState::resolve(c->trueJumps);
        auto* r = static_cast<CondOperand*>(rhs->gen(state)->makeCond());
        return GenOperand::makeCondOperand(r->opcode, r->trueJumps,
                                           CodeGenState::mergeChains(falseJumps, r->falseJumps));
    }
    return genBinary(operatorSym, tag, left, rhs, lhs);
}

GenOperand* BinaryOpNode::genBinary(OperatorSymbol* op, int tag, GenOperand* left,
                                    TreeNode* rightTree, TreeNode* leftTree) {
    Type* leftType = leftTree->type;
    Type* rightType = rightTree->type;
    const int a = CodeGenState::truncTypecodeOf(leftType);
    const int b = CodeGenState::truncTypecodeOf(rightType);
    // The larger typecode is the type both operands are promoted to: in 1 + aLong the int side
    // becomes long.
    const int m = a > b ? a : b;
    const int opcode = op->opcode;
    const bool concat = opcode == ConstantFolder::kStringConcat;
    // A constant operand converts without code (1 + aLong loads lconst_1).
    if (concat || isShift(tag)) {
        // Neither case promotes to the common type: a String conversion needs the operand's own
        // type, and a shift's type follows its left operand alone, so anInt << aLong stays an int.
        left->load(leftType);
    } else {
        left->coerce(leftType, a, m)->load(leftType);
    }
    // This works on the value on top of the stack, so it must come before the right operand is
    // generated.
    if (concat) genStringValue(leftType);
    GenOperand* right = rightTree->gen(nullptr);
    if (concat) {
        right->load(rightType);
        genStringValue(rightType);
    } else if (isShift(tag)) {
        // The shift count is brought to typecode 0 whatever the left type is.
        right->coerce(rightType, b, 0)->load(rightType);
    } else {
        right->coerce(rightType, b, m)->load(rightType);
    }
    if (concat) {
        // Both Strings are on the stack by now, the left one as the receiver and the right one as
        // the argument.
        ClassSymbol* string = coreClass("java.lang.String");
        static Name* concatName = internedName("concat");
        Symbol* method = NameResolver::resolveInternalMethod(string, concatName, string->type);
        return GenOperand::stackOperand()->select(nullptr, method)->invoke();
    }
    if (isComparison(tag)) {
        // Such an opcode packs two instructions: the part above bit 8 is emitted now and the low 8
        // bits become the jump. For example, 148 * 512 + 155 emits 148 and leaves a condition with
        // opcode 155.
        if (opcode >= 512) CodeGenState::emitOp(opcode >> 9);
        return GenOperand::makeCondOperand(opcode & 0xFF);
    }
    CodeGenState::emitOp(opcode);
    return GenOperand::stackOperand();
}

void BinaryOpNode::genStringValue(Type* type) {
    ClassSymbol* string = coreClass("java.lang.String");
    // Every reference, null and char[] included, converts as an Object (its toString, or
    // "null"); primitives take their own overload.
    Type* argType = CodeGenState::typecode(type) == 4 ? coreClass("java.lang.Object")->type : type;
    // A constant's type gives way to its basic type, so that the lookup finds the valueOf overload
    // declared for it.
    if (argType->isPrimitive()) argType = TypeEnvironment::typeByTag[argType->tag];
    static Name* valueOfName = internedName("valueOf");
    Symbol* method = NameResolver::resolveInternalMethod(string, valueOfName, argType);
    if (method->kind < 256 && method->type->tag == kMethod) {
        GenOperand::makeMemberOperand(nullptr, method)->invoke();
        // An object's toString may answer null: converting that result once more makes it
        // "null" (a String or the null type never gives null here).
        if (CodeGenState::typecode(type) == 4 && type->typeSymbol != string &&
            type->tag != TypeTags::kNull)
            GenOperand::makeMemberOperand(nullptr, method)->invoke();
    }
}

}  // namespace kavo
