// SwitchNode: attribution (duplicate and constant labels) and code of a switch statement: the
// choice between tableswitch and lookupswitch, and the cases' jump table.
#include "SwitchNode.h"

#include <cstdint>
#include <unordered_set>

#include "CheckContext.h"
#include "CodeBuffer.h"
#include "CodeGenState.h"
#include "CompilerUtil.h"
#include "Diagnostics.h"
#include "GenOperand.h"
#include "MessageCatalog.h"
#include "NameResolver.h"
#include "PrimitiveType.h"
#include "Scope.h"
#include "TypeEnvironment.h"

namespace kavo {

namespace {

// Checks a switch statement and turns it into one jump instruction followed by the bodies of its
// cases. Attribution types the selector and stores each constant label as an int in its case;
// generation relies on those values to choose the instruction and to place the jump offsets. The
// instruction is written with blank offsets, the bodies follow in source order, and the offsets
// are patched in as the start of each body becomes known. They all count from the position of the
// opcode, not of its operands.
constexpr int kTableSwitch = 170;
constexpr int kLookupSwitch = 171;
constexpr int kPop = 87;

}  // namespace

Type* SwitchNode::attr(CheckContext* env, int, Type* expected) {
    Type* st = selector->attr(env, 20, TypeEnvironment::typeByTag[TypeTags::kInt]);
    // Every label must be assignable to the selector's type: a byte switch takes no case 300.
    const bool narrow =
        st != nullptr &&
        (st->tag == TypeTags::kByte || st->tag == TypeTags::kChar || st->tag == TypeTags::kShort);
    Type* labelType = TypeEnvironment::typeByTag[narrow ? st->tag : TypeTags::kInt];
    // The cases' declarations are local to the switch block.
    CheckContext* caseEnv = CheckContext::makeDerivedWithScope(env, this, env->scope->nest());
    type = expected;
    // Labels are compared as ints, so case 'a' and case 97 count as duplicates.
    std::unordered_set<int32_t> seen;
    bool hasDefault = false;
    for (CaseLabelNode* c : cases) {
        c->labelType = labelType;
        // The result starts as the expected type and is combined with the type of each case in
        // turn.
        type = NameResolver::commonType(c->position, type, c->attr(caseEnv, 20, expected));
        if (c->label == nullptr) {
            if (hasDefault) Diagnostics::error(c->position, MessageCatalog::m408);
            hasDefault = true;
            continue;
        }
        Type* lt = c->label->type;
        if (lt == nullptr || lt->tag == TypeTags::kAny) continue;
        // Here isPrimitive asks whether the label is a compile-time constant, as only a constant
        // can go into the jump table.
        if (!lt->isPrimitive()) {
            Diagnostics::error(c->label->position, MessageCatalog::m409);
            continue;
        }
        const int32_t v = static_cast<PrimitiveType*>(lt)->intValue();
        if (!seen.insert(v).second) {
            Diagnostics::error(c->label->position, MessageCatalog::m407);
        } else {
            c->value = v;
        }
    }
    // Pairs with the nest above and takes the names declared in the cases out of scope again.
    caseEnv->scope->unlink();
    return type;
}

GenOperand* SwitchNode::gen(CodeGenState* state) {
    clearChains();
    CodeGenState::beginStatement(position);
    if (cases.empty()) {
        // Even without cases the selector must run for its side effects; its value is then popped.
        selector->genLoad(state);
        CodeGenState::emitOp(kPop);
        return GenOperand::noneOperand();
    }
    // With a default alone there is nothing to choose: the selector is evaluated and dropped, the
    // body follows directly, and breaks land behind it.
    if (cases.size() == 1 && cases[0]->label == nullptr) {
        selector->genDrop(state);
        cases[0]->gen(state);
        CodeGenState::resolve(exitChain);
        return GenOperand::noneOperand();
    }
    selector->genLoad(state);

    // The labelled cases' values decide the instruction: the smaller of the two costs.
    int64_t lo = 0, hi = 0, n = 0;
    int defaults = 0;
    for (CaseLabelNode* c : cases) {
        if (c->label == nullptr) {
            ++defaults;
            continue;
        }
        // The first label sets both bounds, so labels -5 and -3 give -5 to -3 and the initial 0
        // does not widen the range.
        if (n == 0 || c->value < lo) lo = c->value;
        if (n == 0 || c->value > hi) hi = c->value;
        ++n;
    }
    CompilerUtil::check(n > 0 && defaults <= 1);
    // Labels 1, 2, 3 cost 16 as a table and 18 as a lookup, so the table wins; labels 1 and 100
    // cost 113 against 13. A tie goes to the table. The 64-bit arithmetic keeps hi - lo from
    // overflowing for labels at both ends of the int range.
    const int64_t tableCost = (hi - lo + 5) + 3 * 3;
    const int64_t lookupCost = (2 * n + 3) + 3 * n;
    const int op = lookupCost < tableCost ? kLookupSwitch : kTableSwitch;

    // The instruction with placeholder offsets (-1), filled in as the cases are generated.
    const bool emitted = CodeGenState::alive;
    BitVector entryUnassigned, entryMaybeAssigned;
    int opPc = 0, defaultSlot = 0;
    // In unreachable code the bodies are still generated, but there is no instruction to write or
    // patch.
    if (emitted) {
        entryUnassigned = CodeGenState::copyUnassigned();
        entryMaybeAssigned = CodeGenState::copyMaybeAssigned();
        opPc = CodeGenState::curPc();
        CodeGenState::emitOp(op);
        // The operands of both instructions must start at a multiple of 4, so the default's slot
        // is known only after the padding.
        CodeGenState::align(4);
        defaultSlot = CodeGenState::code->codeLength;
        CodeGenState::emit4(-1);
        if (op == kTableSwitch) {
            CodeGenState::emit4(static_cast<int32_t>(lo));
            CodeGenState::emit4(static_cast<int32_t>(hi));
            for (int64_t i = lo; i <= hi; ++i) CodeGenState::emit4(-1);
        } else {
            CodeGenState::emit4(static_cast<int32_t>(n));
            for (int64_t i = 0; i < n; ++i) {
                CodeGenState::emit4(-1);
                CodeGenState::emit4(-1);
            }
        }
        // Control never runs on past the switch instruction; each body is made reachable again by
        // its own entry.
        CodeGenState::markDead();
    }
    const int firstVar = CodeGenState::nextLocal();

    std::vector<int> keys, offsets;
    bool hasDefault = false;
    for (CaseLabelNode* c : cases) {
        if (emitted) {
            const int offset = CodeGenState::curPc() - opPc;
            if (c->label == nullptr) {
                hasDefault = true;
                CodeGenState::put4(defaultSlot, offset);
            } else if (op == kTableSwitch) {
                // Default, low and high take the first 12 bytes. With lo 1, label 3 has its entry
                // at defaultSlot + 20.
                CodeGenState::put4(defaultSlot + 12 + 4 * static_cast<int>(c->value - lo), offset);
            } else {
                keys.push_back(c->value);
                offsets.push_back(offset);
            }
            // A case is reached from the switch and by falling through from the case before.
            entryUnassigned.unite(CodeGenState::unassigned);
            entryMaybeAssigned.unite(CodeGenState::maybeAssigned);
            // The depth is 0 because the switch instruction has consumed the selector.
            CodeGenState::enterReachable(0, entryUnassigned, entryMaybeAssigned);
        }
        const int caseVar = CodeGenState::nextLocal();
        c->gen(state);
        // A later case reached by the jump sees this case's variables unassigned.
        for (int v = caseVar; v < CodeGenState::nextLocal(); ++v) entryUnassigned.set(v);
    }
    CodeGenState::resolve(exitChain);
    if (emitted) {
        if (!hasDefault) {
            // Without a default, the switch itself jumps to the end.
            CodeGenState::put4(defaultSlot, CodeGenState::curPc() - opPc);
            entryUnassigned.unite(CodeGenState::unassigned);
            entryMaybeAssigned.unite(CodeGenState::maybeAssigned);
            CodeGenState::enterReachable(0, entryUnassigned, entryMaybeAssigned);
        }
        const int32_t defaultOffset = CodeGenState::get4(defaultSlot);
        if (op == kTableSwitch) {
            for (int64_t i = 0; i <= hi - lo; ++i) {
                const int pc = defaultSlot + 12 + 4 * static_cast<int>(i);
                // Entries still at -1 are gaps, such as 2 between labels 1 and 3, and go to the
                // default. No real offset is -1, since every body lies after the opcode.
                if (CodeGenState::get4(pc) == -1) CodeGenState::put4(pc, defaultOffset);
            }
        } else {
            // lookupswitch requires its keys in ascending order; each offset moves together with
            // its key.
            if (!keys.empty())
                CompilerUtil::sortIndexes(keys.data(), offsets.data(), 0,
                                          static_cast<int>(keys.size()) - 1);
            for (size_t i = 0; i < keys.size(); ++i) {
                // The pairs start after the default and the count, 8 bytes in, and each takes 8
                // bytes: key first, then offset.
                CodeGenState::put4(defaultSlot + 8 + 8 * static_cast<int>(i), keys[i]);
                CodeGenState::put4(defaultSlot + 12 + 8 * static_cast<int>(i), offsets[i]);
            }
        }
    }
    CodeGenState::endScopes(firstVar);
    return GenOperand::noneOperand();
}

}  // namespace kavo
