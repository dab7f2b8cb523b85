// Fuzzes the readers of the virtual machine's records: the input is a writable memory image at
// a fixed base whose first words name the records to read (class records, the event record, a
// thread record); every class found is walked for its files, lines, fields, locals and values.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "JavaInspector.h"
#include "JavaLineBkPt.h"
#include "JavaStack.h"
#include "JavaSymbols.h"
#include "JavaValues.h"
#include "JvmDebugEvent.h"

namespace {

constexpr uint32_t kBase = 0x10000000;

// Holds its own copy of the input, because writes must change the image while libFuzzer's buffer
// has to stay untouched.
class Image : public dbk::JavaMemory {
  public:
    Image(const uint8_t* d, size_t n) : bytes_(d, d + n) {}
    // Reads are cut at the end of the image: with 100 bytes, 16 requested at kBase + 96 return 4.
    // An address outside the image returns 0 and leaves buf as it was.
    size_t readRaw(uint32_t address, void* buf, size_t n) override {
        if (address < kBase || address - kBase >= bytes_.size()) return 0;
        size_t at = address - kBase, take = bytes_.size() - at < n ? bytes_.size() - at : n;
        std::memcpy(buf, bytes_.data() + at, take);
        return take;
    }
    // Clipped like readRaw, so a write never makes the image grow.
    size_t writeRaw(uint32_t address, const void* buf, size_t n) override {
        if (address < kBase || address - kBase >= bytes_.size()) return 0;
        size_t at = address - kBase, take = bytes_.size() - at < n ? bytes_.size() - at : n;
        std::memcpy(bytes_.data() + at, buf, take);
        return take;
    }
    // A word not wholly inside the image reads as 0: a 10-byte input has words 0 and 1, and word 2
    // is 0. Short inputs therefore need no length check by the callers.
    uint32_t word(size_t i) const {
        uint32_t v = 0;
        if ((i + 1) * 4 <= bytes_.size()) std::memcpy(&v, bytes_.data() + i * 4, 4);
        return v;
    }

  private:
    std::vector<uint8_t> bytes_;
};

struct Host : dbk::JavaClassHost {
    int32_t wantClassBreakpoints(int32_t n, const std::string&) override { return n & 1; }
    void setInternalBreakpoint(dbk::JavaSourceFile*, uint32_t) override {}
    void plantSourceBreakpoints(const std::string&) override {}
};

// Formats a value, then descends into at most 8 members per level. Values at depth 3 are formatted
// but not opened, so records that refer to each other in a circle still end; from depth 0 that is
// at most 8 * 8 * 8 = 512 values on the deepest level.
void walkValue(dbk::JavaValues& values, dbk::JavaVarInfo& v, int depth) {
    std::string text;
    values.format(v, depth & 1, text);
    dbk::JavaValues::typeText(v);
    if (depth >= 3) return;
    uint32_t n = values.memberCount(v);
    for (uint32_t i = 0; i < n && i < 8; ++i)
        if (dbk::JavaVarInfo* m = values.member(v, i)) {
            // Works on a copy, so that filling in details does not alter the record that member
            // handed out for v.
            dbk::JavaVarInfo copy = *m;
            values.setUpDetails(copy);
            walkValue(values, copy, depth + 1);
        }
    values.parse(v, "1");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Image img(data, size);
    Host host;
    dbk::JavaFiles files(img, &host);
    files.mainClassName = "Main";
    // Words 0-3: class records; word 4: the event record; word 5: a thread record; word 10: an
    // object reference.
    for (size_t i = 0; i < 4; ++i) files.addClass(img.word(i));
    dbk::JvmDebugEvent e;
    // Classes found through the event join the same list as those from words 0 to 3, so the loop
    // below walks them as well.
    if (e.read(img, img.word(4))) {
        dbk::walkReadyClasses(img, e, [&](uint32_t r) { files.addClass(r); });
        dbk::walkThreadList(img, e.d, [](uint32_t, uint32_t) {});
        std::string out;
        dbk::readOutputText(img, e, out);
    }
    dbk::JavaValues values(files);
    // Counting before the loop limits it to the classes known now, even if a lookup inside adds
    // more.
    size_t classes = files.classes().size();
    for (size_t i = 0; i < classes && i < 16; ++i) {
        dbk::JavaClass* c = files.classes()[i].get();
        files.superclass(c);
        files.isAncestor("Main", c->name);
        dbk::JavaVarInfo cv = dbk::JavaValues::classValue(c);
        values.setUpDetails(cv);
        walkValue(values, cv, 0);
        for (auto& m : c->methods) {
            if (dbk::JavaLocalVarCache* l = files.localsOf(m.get())) {
                for (size_t k = 0; k < l->vars.size() && k < 16; ++k) {
                    // The index k also serves as the code offset, so variable k is looked up k
                    // bytes into the method, whether or not it is live there.
                    l->find(l->vars[k].name, m->codeStart + uint32_t(k));
                    dbk::JavaVarInfo v = dbk::JavaValues::localInFrame(*l, int(k), img.word(6),
                                                                       m->codeStart + uint32_t(k));
                    values.setUpDetails(v);
                    walkValue(values, v, 1);
                }
            }
            m->lineOf(m->codeStart + 4);
        }
        files.positionToCode(c->file->number, img.word(7) & 0xFFFF);
        // A line breakpoint on the class's file, and the class of an object the image names.
        dbk::JavaBkPtBytes bytes(img);
        dbk::JavaLinePlant at = dbk::plantJavaLine(files, bytes, c->file->path,
                                                   int32_t(img.word(7) & 0xFFFF));
        // Removed at once so that breakpoints do not pile up in the image from class to class.
        if (at.result == dbk::JavaLinePlant::PLANTED) bytes.remove(at.key);
        dbk::classNameOfObject(files, img.word(10));
    }
    dbk::JavaStack stack(files);
    // Frames are loaded only after the thread record was read.
    if (stack.readRecord(img.word(5)) && stack.loadFrames()) {
        // Frame numbers 1 to 4 are asked for however many frames were loaded.
        for (int32_t n = 1; n <= 4; ++n) {
            stack.callHeader(n);
            stack.recursionOf(n);
        }
        stack.currentAddress();
        if (!stack.frames.empty()) stack.frameOfMethod(stack.methodOf(stack.frames[0]), 1);
        dbk::JavaStepCount count(img);
        // The address comes from the input, so it may lie inside the image or outside it.
        count.enableWord = img.word(8);
        stack.setStepMode(2, count);
        stack.setStepMode(0, count);
        // Inspectors over whatever the frames name: every local and static of the top method,
        // paths into members and elements, revalidation after a reload.
        dbk::JavaInspectScope scope(files, values, stack);
        // The fixed paths cover plain names, indexing, members and a mix of them. Up to 8 locals
        // of the top method are added, names that the loaded records really contain, which makes
        // 14 at most.
        std::vector<std::string> names = {"x", "this", "arr[1]", "p.x", "a.b[0].c", "Main"};
        if (dbk::JavaMethod* m = stack.frames.empty() ? nullptr : stack.methodOf(stack.frames[0]))
            if (dbk::JavaLocalVarCache* l = files.localsOf(m))
                for (size_t k = 0; k < l->vars.size() && k < 8; ++k) names.push_back(l->vars[k].name);
        for (const std::string& n : names) {
            auto in = dbk::inspectJavaExpression(scope, n, dbk::JavaPosition{}, int32_t(img.word(9) & 3));
            if (!in) continue;
            in->value();
            in->typeName();
            uint32_t count = in->memberCount();
            dbk::JavaInspector::Member mem;
            for (uint32_t i = 0; i < count && i < 8; ++i) {
                in->getMember(i, mem);
                if (auto sub = in->memberInspector(i)) sub->value();
            }
            in->setRange(1, 3);
            in->getMember(0, mem);
            // The frames are replaced and the generation raised while the inspector is still
            // alive, so refresh has to cope with a changed stack. The result of loadFrames is not
            // checked, so refresh can also meet a stack without frames.
            stack.unloadFrames();
            stack.loadFrames();
            ++scope.generation;
            in->refresh();
            in->value();
        }
    }
    return 0;
}
