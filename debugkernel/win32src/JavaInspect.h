// The IDE's inspector of a Java value: the interface slots over a JavaInspector.
#pragma once
#include <memory>

#include "IInspect.h"
#include "JavaInspector.h"

namespace dbk {

// Declares the adapter that lets the IDE inspect a Java value through the general IInspect slots.
// It owns a JavaInspector, which does the work, and keeps the thread for locking. A value shows
// its contents as members only, so the property and method slots have fixed answers.
class JavaThread;

class JavaInspect : public IInspect {
  public:
    // setOptions's word: the include flags and the hexadecimal request.
    enum OptionBits : uint32_t { INCLUDE_SUPERS = 0x1, INCLUDE_INTERFACES = 0x2, HEX = 0x8 };

    JavaInspect(JavaThread* thread, std::unique_ptr<JavaInspector> insp);

    int32_t kind() override;
    uint32_t flags() override;
    int32_t memberCount() override;
    // With this count and methodCount at 0, a caller that goes by the counts does not reach
    // getProperty or getMeth.
    int32_t propertyCount() override { return 0; }
    int32_t methodCount() override { return 0; }
    int32_t titleLine(char* buf, int32_t len) override;
    int32_t typeName(char* buf, int32_t len) override;
    uint32_t address() override { return 0; }
    int32_t value(char* buf, int32_t len) override;
    int32_t originalString(char* buf, int32_t len) override;
    int32_t errStr(char* buf, int32_t len) override;
    DbkResultWord setIspectRange(int32_t start, int32_t count) override;
    int32_t inspectRangeIndex() override;
    DbkSrcPos objectSourcePos() override;
    // Member n's name and value texts.
    DbkResultWord getMember(int32_t n, char* name, int32_t nameLen, char* val,
                            int32_t valLen) override;
    // Answers OK but leaves both buffers untouched, so their contents mean nothing afterwards.
    DbkResultWord getProperty(int32_t, char*, int32_t, char*, int32_t) override {
        return DbkResult::ok();
    }
    DbkResultWord getMeth(int32_t, char*, int32_t) override { return 0; }
    int32_t inspRc() override { return 0; }
    DbkResultWord refreshInspector() override;
    int32_t verifyInspector() override;
    // 0 written, 1 refused, -1 not allowed.
    DbkResultWord changeInspectValue(const char* text) override;
    DbkResultWord changePropertyValue(int32_t, const char*) override { return DbkResult::ok(); }
    void setOptions(uint32_t options) override;

    // Not owned, but used for each lock, so the thread has to outlive calls on this object.
    JavaThread* java;
    std::unique_ptr<JavaInspector> insp;
};

}  // namespace dbk
