// LoweringHarness: compiles small sources with -native against the class library and the runtime
// class, through the installed lowering and the stand-in code generator, and keeps each recorded
// function body as nested text.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BE.h"
#include "BackEndKinds.h"
#include "BackEndNatives.h"
#include "CompileDriver.h"
#include "Console.h"
#include "FileEntry.h"
#include "NativeLowering.h"
#include "NativeTransformer.h"
#include "RecordingBackEnd.h"
#include "SlotObject.h"
#include "StoreView.h"
#include "SymbolNameRegistry.h"
#include "tests/CompilerWorld.h"

#ifndef KAVO_RUNTIME_CLASSES
// Used when the build defines no path. SetUp tests for an empty value and skips the tests instead
// of failing them.
#define KAVO_RUNTIME_CLASSES ""  // no python at configure time: no runtime class
#endif

namespace kavo::test {

// Nested text of a function body as the stand-in recorded it: lists in braces, statements and
// nodes by kind without the "NK_" prefix, operands in parentheses; calls as "CALL f(args)";
// label statements numbered L0, L1 ... in order of first mention within the body; types by name;
// a method-table symbol (a dispatched call) as "~" + name.
class BodyText {
  public:
    explicit BodyText(const RecordingBackEnd& be) : be(be) {}

    std::string of(int32_t handle) {
        std::string out;
        put(handle, out);
        return out;
    }

  private:
    const RecordingBackEnd& be;
    // From the handle of a label statement to its number. The key is the statement, not the label
    // symbol, so a GOTO and the label it targets print the same number.
    std::map<int32_t, int> labels;

    std::string label(int32_t statement) {
        auto it = labels.find(statement);
        // The size is read before the insertion, so the first label gets 0, the next 1.
        if (it == labels.end()) it = labels.emplace(statement, static_cast<int>(labels.size())).first;
        return "L" + std::to_string(it->second);
    }

    // Primitive handles are compared first, because that is the only way to tell int from its
    // non-negative subrange; the record alone would give neither name. Object types all print as
    // "obj". An array prints its element type and its size in bytes: three ints of 4 bytes are
    // "int[12]". What is left prints as "type".
    std::string typeName(int32_t t) {
        const NativeTransformer::PrimitiveHandles& p = NativeTransformer::primitives();
        const std::pair<int32_t, const char*> known[] = {
            {p.intType, "int"},       {p.nonNegativeInt, "nnint"}, {p.longType, "long"},
            {p.nonNegativeLong, "nnlong"}, {p.floatType, "float"}, {p.doubleType, "double"},
            {p.byteType, "byte"},     {p.charType, "char"},        {p.shortType, "short"},
            {p.voidType, "void"},     {p.pointerToVoid, "ptr"},    {p.booleanType, "boolean"},
            {p.cardinal, "cardinal"}};
        for (const auto& [h, name] : known)
            if (h == t) return name;
        const RecordingBackEnd::Record* r = be.find(t);
        if (r != nullptr && r->what == RecordingBackEnd::What::Type) {
            if (r->kind == RecordingBackEnd::kObject) return "obj";
            if (r->kind == RecordingBackEnd::kArray)
                return typeName(r->operands[1]) + "[" + std::to_string(r->size) + "]";
        }
        return "type";
    }

    static std::string kind(int32_t k) {
        std::string name = BE::kindName(k);
        // rfind with position 0 matches only at the start, so just a leading "NK_" is cut off.
        return name.rfind("NK_", 0) == 0 ? name.substr(3) : name;
    }

    // Walks a chain of NK_ARG cells: operand 0 is the value, operand 1 the next cell, and 0 ends
    // it, so a call without arguments prints "()". A cell of another kind is printed after "?" and
    // ends the walk, which makes a malformed chain visible in the compared text.
    void args(int32_t cell, std::string& out) {
        bool first = true;
        while (cell != 0) {
            const RecordingBackEnd::Record* r = be.find(cell);
            if (r == nullptr || r->kind != BackEndKinds::NK_ARG) {
                out += "?";
                put(cell, out);
                return;
            }
            if (!first) out += ", ";
            first = false;
            put(r->operands[0], out);
            cell = r->operands[1];
        }
    }

    // Appends the text of one handle, calling itself for operands. The kind of record decides
    // first; a node is then told apart by madeBy, the number of the operation that made it, since
    // the meaning of its operands depends on that. Handle 0 prints as "-" and an unknown handle as
    // "#" and its number, so a bad tree gives a readable difference. A node reached twice is
    // printed twice.
    void put(int32_t h, std::string& out) {
        using What = RecordingBackEnd::What;
        using namespace BackEndKinds;
        if (h == 0) {
            out += "-";
            return;
        }
        const RecordingBackEnd::Record* r = be.find(h);
        if (r == nullptr) {
            out += "#" + std::to_string(h);
            return;
        }
        switch (r->what) {
            case What::Constant:
                // std::to_string gives a double six decimals, so 1.5 prints as 1.500000d.
                out += r->madeBy == 1 ? std::to_string(r->longValue) + "L"
                                      : std::to_string(r->doubleValue) + "d";
                return;
            case What::Symbol:
                // Tested before the kind: a symbol made by this operation is a string constant,
                // whose name field holds the text to quote.
                if (r->madeBy == 9) {
                    out += "\"" + r->name + "\"";
                } else if (r->kind == SY_LABEL) {
                    // The symbol's value is the handle of its label statement, or 0 while none has
                    // been set.
                    out += r->value != 0 ? label(r->value) : "L?";
                } else {
                    // A method-table entry (a dispatched call) is marked "~".
                    if (r->kind == SY_METHOD) out += "~";
                    out += r->name.empty() ? "$" : r->name;
                }
                return;
            case What::Type: out += typeName(h); return;
            case What::List:
                out += "{";
                for (size_t i = 0; i < r->items.size(); ++i) {
                    if (i > 0) out += "; ";
                    put(r->items[i], out);
                }
                out += "}";
                return;
            case What::Node: break;
            default: out += "?"; return;
        }
        const int32_t* op = r->operands;
        // Prints the first n operands, a missing one as "-". Callers choose n so that unused
        // trailing operands do not appear.
        auto operands = [&](int n) {
            out += "(";
            for (int i = 0; i < n; ++i) {
                if (i > 0) out += ", ";
                put(op[i], out);
            }
            out += ")";
        };
        switch (r->madeBy) {
            case 36: {  // genConstNode
                int32_t t = r->type;
                const auto& p = NativeTransformer::primitives();
                // For these three types the node's value is the handle of a constant record and
                // has to be followed; otherwise it is the number itself.
                if (t == p.longType || t == p.doubleType || t == p.floatType)
                    put(r->value, out);
                else
                    out += std::to_string(r->value);
                // int is the unmarked case: 2 is an int, while others read 1L:long, 99:char or
                // 0:obj.
                if (t != p.intType) out += ":" + typeName(t);
                return;
            }
            case 37:  // genOpNode
                if (r->kind == NK_CALL) {
                    out += "CALL ";
                    put(op[0], out);
                    out += "(";
                    args(op[1], out);
                    out += ")";
                    return;
                }
                out += kind(r->kind);
                // The type is shown where the kind alone does not settle the result: SHR_ORD:nnint
                // is >>> and SHR_ORD:int is >>, both with the same kind.
                if (r->kind == NK_CAST || r->kind == NK_SHR_ORD || r->kind == NK_SHR_LONG ||
                    r->kind == NK_ARRAY_CONSTRUCTOR)
                    out += ":" + typeName(r->type);
                // The elements hang on operand 0 as an argument chain, not as direct operands.
                if (r->kind == NK_ARRAY_CONSTRUCTOR) {
                    out += "(";
                    args(op[0], out);
                    out += ")";
                    return;
                }
                // Operand 1 is 0 for a unary operator, which then prints as NEG_ORD(x) and not
                // NEG_ORD(x, -).
                operands(op[1] != 0 ? 2 : 1);
                return;
            case 38:  // genFldNode
                out += kind(r->kind) + "@" + std::to_string(r->value);
                if (r->kind == NK_INDEX) {
                    out += "(";
                    put(op[0], out);
                    out += ", ";
                    put(op[1], out);
                    // For an index node the slot field carries the shift that scales the index.
                    // INDEX@8(base, 2, <<2) addresses base + 8 + 2 * 4, which is offset 16.
                    out += ", <<" + std::to_string(r->slot) + ")";
                } else {
                    operands(1);
                }
                return;
            case 39:  // genStmtNode
                switch (r->kind) {
                    case NK_LABEL: out += label(h) + ":"; return;
                    case NK_GOTO: out += "GOTO "; put(op[0], out); return;
                    case NK_BREAK:
                    case NK_CONTINUE: {
                        // Operand 0 is the loop being left or continued. Only its kind is printed,
                        // as in "BREAK ^WHILE": printing the loop itself would come back to this
                        // statement in its body and never end.
                        const RecordingBackEnd::Record* loop = be.find(op[0]);
                        out += kind(r->kind) + " ^" + (loop != nullptr ? kind(loop->kind) : "?");
                        return;
                    }
                    case NK_CALL:
                        out += "CALL ";
                        put(op[0], out);
                        out += "(";
                        args(op[1], out);
                        out += ")";
                        return;
                    default:
                        out += kind(r->kind);
                        // With operand 1 set both are printed, even if operand 0 is missing; with
                        // neither the statement prints empty parentheses.
                        operands(op[1] != 0 ? 2 : op[0] != 0 ? 1 : 0);
                        return;
                }
            case 40:  // genIfNode
                out += kind(r->kind);
                // The third operand is the else part and is left out when there is none.
                operands(op[2] != 0 ? 3 : 2);
                return;
            case 41: out += kind(r->kind); operands(2); return;
            case 42: out += kind(r->kind); operands(3); return;
            case 43: {  // genCaseNode: selector, default, labels, alternatives, body
                out += "CASE(";
                put(op[0], out);
                // The default is labelled before the cases are walked, so a label first mentioned
                // here gets the lower number.
                out += ", default " + label(op[1]) + ", [";
                bool first = true;
                // Labels are linked through operand 3. Operand 0 is the case value and operand 2
                // the alternative, whose operand 0 is the statement to jump to; the result reads
                // like "1->L1, 2->L2".
                for (int32_t l = op[2]; l != 0;) {
                    const RecordingBackEnd::Record* cl = be.find(l);
                    if (cl == nullptr) break;
                    const RecordingBackEnd::Record* alt = be.find(cl->operands[2]);
                    if (!first) out += ", ";
                    first = false;
                    out += std::to_string(cl->operands[0]) + "->" +
                           (alt != nullptr ? label(alt->operands[0]) : "?");
                    l = cl->operands[3];
                }
                out += "], ";
                put(op[4], out);
                out += ")";
                return;
            }
            case 44:  // genOnNode: body, next, type, variable
                out += "ON(" + typeName(op[2]) + " ";
                put(op[3], out);
                out += ": ";
                put(op[0], out);
                out += ")";
                // Further handlers follow through operand 1 and are printed behind this one,
                // separated by a space.
                if (op[1] != 0) {
                    out += " ";
                    put(op[1], out);
                }
                return;
            default: out += "?" + kind(r->kind); return;
        }
    }
};

class LoweringHarness : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip returns from SetUp at once, but TearDown still runs, so it must cope with a
        // missing world and an empty saved path.
        if (!CompilerWorld::haveLibrary()) GTEST_SKIP() << "no class library";
        if (std::string(KAVO_RUNTIME_CLASSES).empty()) GTEST_SKIP() << "no runtime class";
        // Removes what an interrupted earlier run may have left, so old sources and classes cannot
        // affect this one.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir + "/src");
        std::filesystem::create_directories(dir + "/out");
        saved = std::filesystem::current_path();
        // The trace file "dump.xxx" is made in the current directory.
        std::filesystem::current_path(dir);
        world = std::make_unique<CompilerWorld>();
        Options& o = CompilerWorld::context().options;
        o.quiet = true;
        o.native = true;
        std::vector<StoreRef> path{StoreView::make(FileEntry::make(KAVO_RUNTIME_CLASSES))};
        for (StoreRef s : CompilerWorld::libraryPath()) path.push_back(s);
        driver.setClassPath(path);
        driver.setSourceRoot(StoreView::make(FileEntry::make(dir + "/src")));
        BackEndNatives::install(&standIn);
        SymbolNameRegistry::clear();
        NativeLowering::resetRun();
        standIn.onFunction = [this](const RecordingBackEnd& be, int32_t procedure, int32_t body) {
            const RecordingBackEnd::Record* p = be.find(procedure);
            functions.emplace_back(p != nullptr ? p->name : "?", BodyText(be).of(body));
        };
        standIn.onEndCompilation = [this](const RecordingBackEnd&) { ++compilations; };
    }
    void TearDown() override {
        // A test may have captured output into a local string and returned early; the console must
        // not keep pointing to it.
        Console::captureOutput(nullptr);
        standIn.onFunction = nullptr;
        standIn.onEndCompilation = nullptr;
        BackEndNatives::install(nullptr);
        SlotObject::resetAllSlots();
        SymbolNameRegistry::clear();
        world.reset();
        NativeLowering::resetRun();
        // Leaves the test directory before it is deleted, since Windows does not remove a current
        // directory. saved is empty when SetUp skipped before changing it.
        if (!saved.empty()) std::filesystem::current_path(saved);
        std::error_code ignored;
        // With an error code the removal does not throw, so a file still in use does not fail the
        // test.
        std::filesystem::remove_all(dir, ignored);
    }

    Options& options() { return CompilerWorld::context().options; }

    // Compiles and lowers the sources (name, text); returns the number of errors reported.
    int lower(const std::vector<std::pair<std::string, std::string>>& sources) {
        std::vector<StoreRef> stores;
        for (const auto& [name, text] : sources) {
            std::string path = dir + "/src/" + name;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            // Binary mode keeps the line ends as given. The stream is a temporary and closes at
            // the end of this statement, so the file is complete when the driver reads it.
            std::ofstream(path, std::ios::binary) << text;
            stores.push_back(FileEntry::make(path));
        }
        driver.compile(stores, FileEntry::make(dir + "/out"), &reporter);
        return reporter.errorCount();
    }
    // One class T.java whose text is given; every compile must be clean.
    void lowerClass(const std::string& text) {
        // A fatal assertion leaves only this helper, not the calling test, whose body checks then
        // run and fail too.
        ASSERT_EQ(lower({{"T.java", text}}), 0) << reporter.printed;
    }

    // Each named function's body equals the expected text.
    struct BodyCase {
        const char* function;
        const char* expected;
    };
    void expectBodies(std::initializer_list<BodyCase> cases) const {
        for (const BodyCase& c : cases) EXPECT_EQ(body(c.function), c.expected) << c.function;
    }

    // The body recorded for the last function of that name ("" when there is none; "-" for an
    // empty body).
    std::string body(const std::string& name) const {
        // Searches from the end because names repeat, for constructors above all: with T, T$In and
        // T$Sub in one source, "<init>" finds the one recorded last.
        for (auto it = functions.rbegin(); it != functions.rend(); ++it)
            if (it->first == name) return it->second;
        return "";
    }

    // Absolute, because SetUp changes the current directory and a relative path would then point
    // elsewhere.
    const std::string dir =
        std::filesystem::absolute(std::string("native-lowering-") +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name())
            .string();
    std::filesystem::path saved;
    CompileDriver driver;
    std::unique_ptr<CompilerWorld> world;
    RecordingBackEnd standIn;
    MarkingReporter reporter;
    std::vector<std::pair<std::string, std::string>> functions;
    int compilations = 0;
};

}  // namespace kavo::test
