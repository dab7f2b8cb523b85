// The inspector of a Win32 thread: a view of an inspector the evaluator keeps. Simple
// attributes come straight from the evaluator's record; what may need a function call in the
// debuggee goes through the evaluator thread and may answer DEFERRED.
#pragma once
#include "DbEval32.h"
#include "IInspect.h"

namespace dbk {

class Eval32;
class W32Thread;

class IInspect32 final : public IInspect {
  public:
    // Asks the evaluator for a new inspector.
    explicit IInspect32(W32Thread* thread);
    ~IInspect32() override;

    int32_t kind() override;
    uint32_t flags() override;
    int32_t memberCount() override;
    int32_t propertyCount() override;
    int32_t methodCount() override;
    int32_t titleLine(char* buf, int32_t len) override;
    int32_t typeName(char* buf, int32_t len) override;
    uint32_t address() override;
    int32_t value(char* buf, int32_t len) override;
    int32_t originalString(char* buf, int32_t len) override;
    int32_t errStr(char* buf, int32_t len) override;
    DbkResultWord setIspectRange(int32_t index, int32_t count) override;
    int32_t inspectRangeIndex() override;
    DbkSrcPos objectSourcePos() override;
    DbkResultWord getMember(int32_t n, char* name, int32_t nameLen, char* val,
                            int32_t valLen) override;
    DbkResultWord getProperty(int32_t n, char* name, int32_t nameLen, char* val,
                              int32_t valLen) override;
    DbkResultWord getMeth(int32_t n, char* buf, int32_t len) override;
    int32_t inspRc() override;
    DbkResultWord refreshInspector() override;
    int32_t verifyInspector() override;
    DbkResultWord changeInspectValue(const char* text) override;
    DbkResultWord changePropertyValue(int32_t n, const char* text) override;
    void setOptions(uint32_t options) override;

    // Inspects text at a source position; the value of member a (b an index in it) of parent.
    void inspect(const char* text, DbkSrcPos pos);
    void subInspect(IInspect32* parent, uint32_t a, uint32_t b);

    Eval32* eval;
    void* handle = nullptr;

  private:
    bool usable() const { return !stale && handle; }
    EvalInspectRecord* record() const { return static_cast<EvalInspectRecord*>(handle); }
    // The evaluator, with this inspector's thread the host's current one.
    DbEval32* evaluator();
    // Member and property reads (request kinds 6 and 7).
    DbkResultWord readPart(int32_t kind, int32_t n, char* name, int32_t nameLen, char* val,
                           int32_t valLen);
    // Runs the filled request for this inspector; false when it went DEFERRED (result kept).
    bool run();
};

}  // namespace dbk
