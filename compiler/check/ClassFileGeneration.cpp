// ClassDeclNode generation: normalising the members, generating their code and writing the
// class file into its output entry.
#include <memory>
#include <string>

#include "BlockNode.h"
#include "CheckContext.h"
#include "ClassDeclNode.h"
#include "ClassFileManager.h"
#include "ClassSymbol.h"
#include "CodeBuffer.h"
#include "CodeGenState.h"
#include "ConstantPoolBuilder.h"
#include "CompilationUnitNode.h"
#include "CompilerContext.h"
#include "CompilerFault.h"
#include "Diagnostics.h"
#include "FileEntry.h"
#include "IErrorReporter.h"
#include "MessageCatalog.h"
#include "MethodDeclNode.h"
#include "MethodSymbol.h"
#include "Name.h"
#include "ReturnNode.h"
#include "Scope.h"
#include "SlotObject.h"
#include "Type.h"
#include "TypeEnvironment.h"
#include "VarDeclNode.h"
#include "VariableSymbol.h"

namespace kavo {

// Turns one class declaration into a class file. genClassFile starts a fresh constant pool, has
// normalize rewrite the body into fields and methods only, asks each member to generate its code
// and, if that reported no error, has the class file manager write the result to the entry
// outputFile picks. normalize must come first, because generation walks the rewritten body. The
// steps share the constant pool, held by both the class symbol and CodeGenState, so both pointers
// are looked after at the end.
void ClassDeclNode::normalize() {
    ClassSymbol* c = classSym();
    std::vector<TreeNode*> members;
    std::vector<TreeNode*> instanceInits;
    std::vector<TreeNode*> staticInits;
    for (TreeNode* t : body->stats) {
        switch (t->tag) {
            case TreeTags::kVarDecl: {
                auto* v = static_cast<VarDeclNode*>(t);
                members.push_back(v);
                if (!v->init) break;
                const bool isStatic = (v->sym->flags & SymbolFlags::kStatic) != 0;
                if (!v->sym->type->isPrimitive()) {
                    (isStatic ? staticInits : instanceInits).push_back(v->makeInitStatement());
                    v->init = nullptr;
                } else if (!isStatic) {
                    // A constant instance field keeps its ConstantValue attribute, but the
                    // virtual machine reads that only for static fields: the constructors store
                    // the value too, so reflection and serialisation see it.
                    instanceInits.push_back(v->makeInitStatement());
                }
                break;
            }
            case TreeTags::kBlock: {
                // Blocks join the same lists as field initialisers, in source order, so "int a =
                // 1; { a = 2; }" still leaves a at 2. They do not stay members themselves.
                auto* b = static_cast<BlockNode*>(t);
                (b->flags & SymbolFlags::kStatic ? staticInits : instanceInits).push_back(b);
                break;
            }
            case TreeTags::kMethodDecl:
                members.push_back(t);
                break;
            default:
                throw CompilerFault("normalize " + std::to_string(t->tag));
        }
    }
    // Every method is handed the list; insertInitializers has to tell the constructors from the
    // rest. The statement nodes are passed as pointers, not copied here.
    if (!instanceInits.empty()) {
        for (TreeNode* t : members)
            if (t->tag == TreeTags::kMethodDecl)
                static_cast<MethodDeclNode*>(t)->insertInitializers(instanceInits);
    }
    // The native option forces a "<clinit>" even when there is nothing static to run.
    if (!staticInits.empty() || CompilerContext::instance().options.native) {
        const int pos = staticInits.empty() ? body->position : staticInits.front()->position;
        Type* voidType = TypeEnvironment::typeByTag[TypeTags::kVoid];
        auto* clinit = new MethodDeclNode(pos, TreeTags::kMethodDecl, SymbolFlags::kStatic,
                                          clinitSym->name, {}, nullptr, {}, nullptr);
        std::vector<TreeNode*> stats = staticInits;
        if (stats.empty()) {
            // A class with no static initialisers gets a lone return as its body. Attribution is
            // already over, so the return's target is set by hand.
            auto* ret = new ReturnNode(pos, nullptr, voidType);
            ret->target = clinit;
            stats.push_back(ret);
        }
        clinit->body = new BlockNode(pos, pos + 1, std::move(stats));
        // The new node also skips attribution, so its symbol, type and environment are filled in
        // here before generation visits it.
        clinit->sym = clinitSym;
        clinit->type = voidType;
        clinit->env = env;
        members.push_back(clinit);
        c->members->enter(clinitSym);
    }
    body->stats = std::move(members);
}

void ClassDeclNode::genClassFile(const StoreRef& outputDir) {
    ClassSymbol* c = classSym();
    CompilerContext& context = CompilerContext::instance();
    CodeGenState::newPool();
    c->constantPool = CodeGenState::pool;
    // The count is compared, not tested for zero: with 3 errors from earlier classes this one is
    // still written if the count stays 3, and is not if it reaches 4.
    const int32_t errors = Diagnostics::reporter()->errorCount();
    normalize();
    for (TreeNode* member : body->stats) member->genDrop(nullptr);
    if (Diagnostics::reporter()->errorCount() == errors) {
        try {
            context.classFileManager->assembleClassFile(c);
            StoreRef out = outputFile(outputDir, c);
            // Thrown so that a missing entry reaches the same handler as a failed write.
            if (!out) throw IOFault("cannot create output file");
            context.classFileManager->writeAssembled(out);
            context.classFileManager->classWritten(out, c, env->unit->source);
            SlotObject::resetAllSlots();
        } catch (const IOFault& e) {
            // When the output directory itself is the problem, the message names it; otherwise it
            // names the class and the reason.
            if (outputDir && !outputDir->isDirectory()) {
                Diagnostics::error(position, MessageCatalog::m705, outputDir->toString());
            } else {
                Diagnostics::error(position, MessageCatalog::m701, c, e.what());
            }
        }
    }
    // Code the writer did not take (generation reported an error, or writing failed) is freed
    // here: the method symbols holding it may go with their declaration's memory.
    for (TreeNode* member : body->stats)
        if (auto* d = dynamic_cast<DeclNode*>(member))
            if (auto* m = dynamic_cast<MethodSymbol*>(d->sym); m && m->code) {
                // Cleared before the delete, or the shared pointer would dangle.
                if (CodeGenState::code == m->code) CodeGenState::code = nullptr;
                delete m->code;
                m->code = nullptr;
            }
    if (context.options.recordReferences) {
        // These entries are added after the writing step, so they extend the kept pool without
        // appearing in the class file.
        for (TreeNode* member : body->stats)
            if (auto* d = dynamic_cast<DeclNode*>(member); d && d->sym && d->sym->type)
                CodeGenState::poolIndex(d->sym->type, d->position);
        if (c->superclass) CodeGenState::poolIndex(c->superclass->type, position);
        for (ClassSymbol* i : c->interfaces) CodeGenState::poolIndex(i->type, position);
    } else {
        // Nothing keeps the pool: its tables go now (the object's own run-arena bytes stay), so
        // that a service compiling again and again does not hold every class's pool.
        ConstantPoolBuilder* pool = c->constantPool;
        c->constantPool = nullptr;
        // Only this class's pool is dropped from the shared state; a different current pool stays.
        if (CodeGenState::pool == pool) CodeGenState::pool = nullptr;
        delete pool;
    }
}

StoreRef ClassDeclNode::outputFile(const StoreRef& outputDir, ClassSymbol* c) {
    if (outputDir) {
        const std::string full = c->fullName()->str();
        StoreRef dir = outputDir;
        size_t start = 0;
        // For "a.b.C" this makes a, then b inside it, and ends with start at 4, leaving "C" for
        // the file name. A name without dots goes straight into outputDir.
        for (size_t dot; (dot = full.find('.', start)) != std::string::npos; start = dot + 1) {
            dir = dir->createDirectory(full.substr(start, dot - start));
            if (!dir) return nullptr;
        }
        return dir->create(full.substr(start) + ".class");
    }
    // Without an output directory the package adds no directories: a.b.C from src/C.java goes to
    // src/C.class, or to plain C.class when the source has no parent.
    const std::string file = c->name->str() + ".class";
    std::optional<std::string> parent;
    if (const StoreRef& source = env->unit->source) parent = source->getParent();
    return std::make_shared<FileEntry>(parent ? FileEntry::join(*parent, file) : file);
}

}  // namespace kavo
