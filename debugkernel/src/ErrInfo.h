// The kernel's 44-byte error-information record and its constructors.
#pragma once
#include <cstdint>

namespace dbk {

enum ErrInfoType : uint32_t {
    EI_NONE = 0,
    EI_OS_ERR = 1,
    EI_EVAL_RESULT = 2,
    EI_MODIFY_RESUL = 3,
    EI_EVAL_CONDITION_RESULT = 4,
    EI_INSPECT_RESULT = 5,
    EI_INSPECT_MEMBER_RESULT = 6,
    EI_PROPERTY_RESULT = 7,
    EI_PROPERTY_CHANGE_RESULT = 8,
};

struct ErrInfo {
    uint32_t size = 44;
    uint32_t status = 0;
    uint32_t errCode = 0;
    uint32_t infoType = EI_NONE;
    uint32_t ticket = 0;
    uint32_t detail[6] = {};

    static ErrInfo empty() { return ErrInfo(); }
    static ErrInfo error(uint32_t code);
    static ErrInfo osError(uint32_t code, uint32_t systemError);
    // r is the evaluator's return value; non-zero means failure.
    static ErrInfo evalResult(int32_t r, const uint32_t words[5]);
    static ErrInfo modifyResult(int32_t r, uint32_t w0, uint32_t w1);
    static ErrInfo conditionResult(int32_t r, uint32_t w0, uint32_t w1);
    // The inspector word is stored as given; the caller marks the inspector's own result.
    static ErrInfo inspectResult(uint32_t inspector);
    static ErrInfo memberResult(int32_t r, const uint32_t words[4], uint8_t flag);
    static ErrInfo propertyResult(int32_t r, const uint32_t words[4], uint8_t flag);
    static ErrInfo propertyChangeResult(int32_t r);

    // Copies status, code, type and detail into the IDE's record (ticket 0, size untouched):
    // answers 1 when there is information, else writes status 0 and answers 0.
    int copyTo(ErrInfo* to) const;
};
static_assert(sizeof(ErrInfo) == 44, "ErrInfo is part of the IDE's binary interface");

}  // namespace dbk
