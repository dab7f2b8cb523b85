// Reading types, globals and function scopes from a unit's entries. Types are read when first
// referred to and kept by their offset, so a struct that points to itself is read once.
#include "DebugVariables.h"

#include <algorithm>

namespace xtal {

namespace {
enum : uint32_t {
    DW_TAG_inlined_subroutine = 0x1d,
    DW_AT_sibling = 0x01,
    DW_ATE_address = 1, DW_ATE_boolean = 2, DW_ATE_float = 4, DW_ATE_signed = 5,
    DW_ATE_signed_char = 6, DW_ATE_unsigned = 7, DW_ATE_unsigned_char = 8,
};
// One limit serves three walks: the chain of type references in typeAt, the nesting of blocks in
// readChildren, and the descent through blocks in visibleAt.
constexpr int kMaxDepth = 64;

// A single shared object stands for a type that is absent or cannot be reached, so callers get a
// pointer they can follow without a test. It is not owned by types_.
const CType* voidType() {
    static const CType v;
    return &v;
}

const char* nameOf(const DwarfInfo::Die& d) {
    const AttrValue* n = d.get(DW_AT_name);
    return n && n->str ? n->str : nullptr;
}

bool isBlockForm(const AttrValue& v) { return v.block != nullptr; }
}  // namespace

// Depth counts the open child lists: an entry with children opens one and a null entry (tag 0)
// closes one. For a struct with two plain members the walk reads member, member, null and stops at
// depth 0, leaving the reader on the struct's next sibling. On false the reader's position is of
// no use, so callers give up the list they are in.
bool DebugVariables::skipChildren(DwarfInfo& info, const DwarfUnit& u,
                                  const std::map<uint64_t, Abbrev>& table, ByteReader& r) {
    DwarfInfo::Die d;
    for (int depth = 1; depth > 0;) {
        if (r.offset() >= u.end || !info.readDie(r, u, table, d)) return false;
        if (d.tag == 0) --depth;
        else if (d.children) ++depth;
        if (depth > 10000) return false;
    }
    return true;
}

// The result is never null. The returned object belongs to types_ and its address stays fixed
// while further types are added, so other types and variables may keep the pointer.
const CType* DebugVariables::typeAt(DwarfInfo& info, const DwarfUnit& unit, uint64_t offset,
                                    int depth) {
    auto found = types_.find(offset);
    if (found != types_.end()) return found->second.get();
    // Past the limit the void type is returned without being stored under this offset, so a later,
    // shallower reference can still read the real entry.
    if (depth > kMaxDepth) return voidType();
    const DwarfUnit* u = &unit;
    // Offsets count from the start of the section, so a reference may lead into another unit. That
    // unit must then be found, because its entry has to be read with its own abbreviation table.
    if (offset < unit.dieOffset || offset >= unit.end) {
        u = nullptr;
        for (const DwarfUnit& x : info.units)
            if (offset >= x.dieOffset && offset < x.end) u = &x;
        if (!u) return voidType();
    }
    // The empty type is stored before its entry is read, and this is what ends cycles: for a
    // struct node with a member of type node*, reading the pointer's target finds the struct
    // already here. An entry that cannot be read leaves this empty type in place for later lookups
    // too.
    CType* t = (types_[offset] = std::make_unique<CType>()).get();
    const auto* table = info.abbrevs(u->abbrevOffset);
    ByteReader r(info.sec.info.data, info.sec.info.size);
    r.seek(offset);
    DwarfInfo::Die d;
    if (!table || !info.readDie(r, *u, *table, d)) return t;
    if (const char* n = nameOf(d)) t->name = n;
    // The size is set before any reference is followed, so a type that meets this one halfway
    // through a cycle already sees its size.
    if (const AttrValue* s = d.get(DW_AT_byte_size)) t->size = uint32_t(s->u);
    // Null means that the entry has no DW_AT_type, which is how DWARF writes void: a void* gets a
    // null target, and so does a function type that returns nothing. Users of target must allow
    // for it.
    auto target = [&]() -> const CType* {
        const AttrValue* ty = d.get(DW_AT_type);
        return ty && ty->isRef ? typeAt(info, *u, ty->u, depth + 1) : nullptr;
    };
    switch (d.tag) {
        case DW_TAG_base_type: {
            t->kind = CType::Base;
            const AttrValue* e = d.get(DW_AT_encoding);
            // A base type without an encoding counts as signed, while an encoding not listed here
            // counts as unsigned.
            switch (e ? e->u : uint64_t(DW_ATE_signed)) {
                case DW_ATE_unsigned: case DW_ATE_address: t->encoding = CType::Unsigned; break;
                case DW_ATE_signed_char: t->encoding = CType::SignedChar; break;
                case DW_ATE_unsigned_char: t->encoding = CType::UnsignedChar; break;
                case DW_ATE_float: t->encoding = CType::Float; break;
                case DW_ATE_boolean: t->encoding = CType::Bool; break;
                case DW_ATE_signed: t->encoding = CType::Signed; break;
                default: t->encoding = CType::Unsigned; break;
            }
            break;
        }
        case DW_TAG_pointer_type:
            t->kind = CType::Pointer;
            // Producers may leave out the size of a pointer; on this 32-bit target it is 4 bytes.
            if (t->size == 0) t->size = 4;
            t->target = target();
            break;
        case DW_TAG_typedef: t->kind = CType::Typedef; t->target = target(); break;
        case DW_TAG_const_type: t->kind = CType::Const; t->target = target(); break;
        case DW_TAG_volatile_type: t->kind = CType::Volatile; t->target = target(); break;
        case DW_TAG_subroutine_type: t->kind = CType::Function; t->target = target(); break;
        case DW_TAG_array_type: {
            t->kind = CType::Array;
            // The element type is read with a reader of its own, so r still stands at this array's
            // first child afterwards.
            const CType* elem = target();
            std::vector<uint32_t> dims;
            if (d.children) {
                DwarfInfo::Die c;
                for (int guard = 0; guard < 64 && info.readDie(r, *u, *table, c) && c.tag != 0; ++guard) {
                    if (c.tag != DW_TAG_subrange_type) {
                        if (c.children && !skipChildren(info, *u, *table, r)) break;
                        continue;
                    }
                    uint64_t n = 0;
                    // A subrange gives either its count or its last index, so an upper bound of 2
                    // means 3 elements. An upper bound of all ones in 64 bits wraps to 0, and one
                    // of 0xffffffff gives 0x100000000, which the limit below also turns into 0,
                    // the mark of an unknown length.
                    if (const AttrValue* cnt = c.get(DW_AT_count)) n = cnt->u;
                    else if (const AttrValue* ub = c.get(DW_AT_upper_bound)) n = ub->u + 1;
                    dims.push_back(n > 0x10000000 ? 0 : uint32_t(n));
                }
            }
            // The code below reads dims[0], so an array without a usable subrange gets one
            // dimension of 0.
            if (dims.empty()) dims.push_back(0);
            // int a[2][3] is an array of 2 arrays of 3: the innermost dimension is built first.
            for (size_t i = dims.size(); i-- > 1;) {
                // For int a[2][3], dims is {2, 3}: the loop makes one inner array of 3 ints, 12
                // bytes, and the outer type then takes count 2 and that array as its element, 24
                // bytes in all.
                auto inner = std::make_unique<CType>();
                inner->kind = CType::Array;
                inner->target = elem;
                inner->count = dims[i];
                inner->size = uint32_t(uint64_t(dims[i]) * (elem ? elem->bare() ? elem->bare()->size : 0 : 0));
                elem = inner.get();
                // Inner arrays have no entry of their own, so they get a made-up key: the top bit
                // keeps it apart from real section offsets, and the low byte holds the dimension's
                // index, which the guard of 64 keeps small enough. elem must be taken before the
                // move empties inner.
                types_[(uint64_t(1) << 63) | (offset << 8) | i] = std::move(inner);
            }
            t->target = elem;
            t->count = dims[0];
            const CType* eb = elem ? elem->bare() : nullptr;
            // The product is formed in 64 bits so that an overflow shows: 0x10000000 elements of
            // 16 bytes would be 0x100000000, and the size becomes 0 instead of a wrapped number.
            uint64_t total = uint64_t(dims[0]) * (eb ? eb->size : 0);
            t->size = total > 0xffffffffu ? 0 : uint32_t(total);
            break;
        }
        case DW_TAG_structure_type: case DW_TAG_union_type: case DW_TAG_enumeration_type: {
            t->kind = d.tag == DW_TAG_structure_type ? CType::Struct
                      : d.tag == DW_TAG_union_type   ? CType::Union
                                                     : CType::Enum;
            // An enum is unsigned only if its underlying type resolves to the plain unsigned
            // encoding; without an underlying type it is signed.
            if (t->kind == CType::Enum) {
                const CType* under = target();
                t->encoding = under && under->bare() && under->bare()->encoding == CType::Unsigned
                                  ? CType::Unsigned : CType::Signed;
            }
            if (!d.children) break;
            DwarfInfo::Die c;
            std::vector<std::pair<const char*, uint64_t>> memberTypes;
            for (int guard = 0; guard < 100000 && info.readDie(r, *u, *table, c) && c.tag != 0; ++guard) {
                if (c.tag == DW_TAG_member) {
                    CType::Member m;
                    if (const char* n = nameOf(c)) m.name = n;
                    if (const AttrValue* loc = c.get(DW_AT_data_member_location)) {
                        if (isBlockForm(*loc)) {
                            // DW_OP_plus_uconst n, as older producers write it.
                            ByteReader e(loc->block, loc->blockLen);
                            if (e.u8() == 0x23) m.offset = uint32_t(e.uleb());
                        } else {
                            m.offset = uint32_t(loc->u);
                        }
                    }
                    const AttrValue* ty = c.get(DW_AT_type);
                    t->members.push_back(m);
                    // Entry i here belongs to member i, so both vectors must grow together. 0
                    // stands for no type, as a unit's header comes before its first entry and no
                    // entry can lie at offset 0.
                    memberTypes.emplace_back(nullptr, ty && ty->isRef ? ty->u : 0);
                } else if (c.tag == DW_TAG_enumerator) {
                    CType::Enumerator e;
                    if (const char* n = nameOf(c)) e.name = n;
                    if (const AttrValue* v = c.get(DW_AT_const_value)) e.value = v->s;
                    t->enumerators.push_back(e);
                }
                // Nested entries, such as a struct defined inside this one, are stepped over so
                // that the next read gives a sibling. They are read only when some reference leads
                // to them.
                if (c.children && !skipChildren(info, *u, *table, r)) break;
            }
            // Member types are read after the walk, which reuses the reader.
            for (size_t i = 0; i < t->members.size(); ++i)
                t->members[i].type = memberTypes[i].second ? typeAt(info, *u, memberTypes[i].second, depth + 1) : voidType();
            break;
        }
        default: t->kind = CType::Void; break;
    }
    return t;
}

// The location bytes are not copied: the variable points into the section data, which must outlive
// it. The type is never null on return, as void fills the gap.
Variable DebugVariables::makeVariable(DwarfInfo& info, const DwarfUnit& u, const DwarfInfo::Die& d) {
    Variable v;
    if (const char* n = nameOf(d)) v.name = n;
    v.isParameter = d.tag == DW_TAG_formal_parameter;
    const AttrValue* ty = d.get(DW_AT_type);
    // A definition that refers to its declaration takes the name and type from there.
    if (const AttrValue* spec = d.get(DW_AT_specification); spec && spec->isRef && (v.name.empty() || !ty)) {
        const auto* table = info.abbrevs(u.abbrevOffset);
        ByteReader r(info.sec.info.data, info.sec.info.size);
        r.seek(spec->u);
        DwarfInfo::Die decl;
        // Only a declaration in the same unit is followed, since the entry is decoded with this
        // unit's table.
        if (table && spec->u >= u.dieOffset && spec->u < u.end && info.readDie(r, u, *table, decl)) {
            if (v.name.empty())
                if (const char* n = nameOf(decl)) v.name = n;
            if (!ty) {
                const AttrValue* t2 = decl.get(DW_AT_type);
                if (t2 && t2->isRef) v.type = typeAt(info, u, t2->u, 0);
            }
        }
    }
    if (ty && ty->isRef) v.type = typeAt(info, u, ty->u, 0);
    if (!v.type) v.type = voidType();
    if (const AttrValue* loc = d.get(DW_AT_location); loc && loc->block) {
        v.location = loc->block;
        v.locationLen = loc->blockLen;
    }
    // A constant given as a block, such as the bytes of a whole struct, does not fit constValue,
    // so hasConst stays false for it.
    if (const AttrValue* c = d.get(DW_AT_const_value); c && !c->block) {
        v.hasConst = true;
        v.constValue = c->s;
    }
    return v;
}

// Reads one list of siblings up to and including its null entry, and calls itself for function
// bodies and lexical blocks. A null block means the unit's top level, where functions, globals and
// named types are collected; otherwise variables go into block.
void DebugVariables::readChildren(DwarfInfo& info, const DwarfUnit& u, ByteReader& r,
                                  Block* block, FunctionScope* fn, int depth, int32_t delta) {
    const auto* table = info.abbrevs(u.abbrevOffset);
    if (!table) return;
    DwarfInfo::Die d;
    while (r.offset() < u.end && !r.bad()) {
        if (!info.readDie(r, u, *table, d)) {
            // Moving the reader to the end of the section also ends the loops of all outer calls,
            // which would otherwise go on reading from the middle of a damaged entry.
            r.skip(r.left());
            return;
        }
        if (d.tag == 0) return;
        auto range = [&](uint32_t& low, uint32_t& high) {
            const AttrValue* lo = d.get(DW_AT_low_pc);
            const AttrValue* hi = d.get(DW_AT_high_pc);
            if (!lo || !hi) return false;
            // With form 0x01 the high value is itself the end address; with other forms it is a
            // length. A low of 0x1000 and a length of 0x40 end at 0x1040, and a delta of 0x20000
            // makes the range [0x21000, 0x21040). An empty or reversed range is refused and leaves
            // low and high as they were.
            uint64_t h = hi->form == 0x01 ? hi->u : lo->u + hi->u;
            if (h <= lo->u) return false;
            low = uint32_t(lo->u) + uint32_t(delta);
            high = uint32_t(h) + uint32_t(delta);
            return true;
        };
        bool children = d.children;
        if (depth > kMaxDepth) {
            if (children && !skipChildren(info, u, *table, r)) return;
            continue;
        }
        switch (d.tag) {
            case DW_TAG_subprogram: {
                FunctionScope f;
                // Entries without a code range, such as declarations, and functions nested in
                // another function take the way out below, where their children are skipped.
                if (!block && range(f.low, f.high)) {
                    if (const char* n = nameOf(d)) f.name = n;
                    if (const AttrValue* fb = d.get(DW_AT_frame_base); fb && fb->block) {
                        f.frameBase = fb->block;
                        f.frameBaseLen = fb->blockLen;
                    }
                    if (const AttrValue* ty = d.get(DW_AT_type); ty && ty->isRef)
                        f.returnType = typeAt(info, u, ty->u, 0);
                    f.body.low = f.low;
                    f.body.high = f.high;
                    // The call consumes the children with their null entry, so the continue below
                    // must pass by the skipChildren at the end of the loop, which would swallow
                    // the siblings that follow.
                    if (children) readChildren(info, u, r, &f.body, &f, depth + 1, delta);
                    // The index is taken before the push, so it is the position that f is about to
                    // get. The first function of a name keeps it; later ones, like those without a
                    // name, are still found by address.
                    if (!f.name.empty() && !functionIndex_.count(f.name))
                        functionIndex_[f.name] = functions.size();
                    functions.push_back(std::move(f));
                    continue;
                }
                break;
            }
            case DW_TAG_lexical_block:
                if (block) {
                    Block b;
                    range(b.low, b.high);
                    if (children) readChildren(info, u, r, &b, fn, depth + 1, delta);
                    block->blocks.push_back(std::move(b));
                    continue;
                }
                break;
            case DW_TAG_formal_parameter:
                // Parameters count only directly in the function's body; one met inside a lexical
                // block is not recorded.
                if (block && fn && block == &fn->body) block->variables.push_back(makeVariable(info, u, d));
                break;
            case DW_TAG_variable: {
                Variable v = makeVariable(info, u, d);
                if (block) {
                    block->variables.push_back(v);
                } else if (!v.name.empty() && (v.location || v.hasConst) && !globals.count(v.name)) {
                    globals[v.name] = v;
                }
                break;
            }
            case DW_TAG_base_type: case DW_TAG_structure_type: case DW_TAG_union_type:
            case DW_TAG_typedef: case DW_TAG_enumeration_type:
                // Types declared inside a function are not entered by name, as the name holds only
                // in that scope; variables still reach them by offset.
                if (!block) {
                    const CType* t = typeAt(info, u, d.offset, 0);
                    std::string key = t->name;
                    // C keeps tags apart from ordinary names, so struct point and a typedef called
                    // point need different keys.
                    if (d.tag == DW_TAG_structure_type) key = "struct " + key;
                    if (d.tag == DW_TAG_union_type) key = "union " + key;
                    if (d.tag == DW_TAG_enumeration_type) key = "enum " + key;
                    // A complete struct wins over a declaration of the same name.
                    if (!t->name.empty() && (!named_.count(key) || (t->size && !named_[key]->size)))
                        named_[key] = t;
                }
                break;
            default: break;
        }
        if (children && !skipChildren(info, u, *table, r)) return;
    }
}

// Called once for each unit, adding to the same maps, so the order of the calls decides which of
// two equal names is kept.
void DebugVariables::readUnit(DwarfInfo& info, const DwarfUnit& u, int32_t delta) {
    const auto* table = info.abbrevs(u.abbrevOffset);
    if (!table) return;
    ByteReader r(info.sec.info.data, info.sec.info.size);
    r.seek(u.dieOffset);
    DwarfInfo::Die top;
    if (!info.readDie(r, u, *table, top) || top.tag != DW_TAG_compile_unit || !top.children) return;
    readChildren(info, u, r, nullptr, nullptr, 0, delta);
}

const FunctionScope* DebugVariables::functionAt(uint32_t address) const {
    for (const FunctionScope& f : functions)
        if (address - f.low < f.high - f.low) return &f;
    return nullptr;
}

const FunctionScope* DebugVariables::function(const std::string& name) const {
    auto it = functionIndex_.find(name);
    return it == functionIndex_.end() ? nullptr : &functions[it->second];
}

const Variable* DebugVariables::global(const std::string& name) const {
    auto it = globals.find(name);
    return it == globals.end() ? nullptr : &it->second;
}

const CType* DebugVariables::typeNamed(const std::string& name) const {
    auto it = named_.find(name);
    return it == named_.end() ? nullptr : it->second;
}

// The result points into f and holds only while f is unchanged. The address picks the inner
// blocks, but the variables of the body are included whatever it is.
std::vector<const Variable*> DebugVariables::visibleAt(const FunctionScope& f, uint32_t address) const {
    std::vector<const Block*> chain;
    const Block* b = &f.body;
    for (int guard = 0; b && guard < kMaxDepth; ++guard) {
        chain.push_back(b);
        const Block* inner = nullptr;
        for (const Block& c : b->blocks)
            if (address - c.low < c.high - c.low) inner = &c;
        b = inner;
    }
    std::vector<const Variable*> out;
    // The chain runs from the body inwards and is read backwards: with an x in the body and
    // another x in a block around address, the block's x comes first, so a search that stops at
    // the first match finds the right one.
    for (size_t i = chain.size(); i-- > 0;)
        for (const Variable& v : chain[i]->variables) out.push_back(&v);
    return out;
}

}  // namespace xtal
