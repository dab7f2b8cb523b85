// ErrInfo constructors and the copy handed to the IDE.
#include "ErrInfo.h"

#include <cstring>

#include "DbkResult.h"

namespace dbk {

// Builds error-information records and copies them out for the IDE. Each constructor starts from a
// default record, sets its type and puts the evaluator's return value or another result word in
// detail[0], with further words after it; a failing return value also sets ST_ERR and an error
// code. copyTo then decides from type and status whether there is anything to pass on.
ErrInfo ErrInfo::error(uint32_t code) {
    ErrInfo e;
    e.status = ST_ERR;
    e.errCode = code;
    return e;
}

ErrInfo ErrInfo::osError(uint32_t code, uint32_t systemError) {
    ErrInfo e = error(code);
    e.infoType = EI_OS_ERR;
    e.detail[0] = systemError;
    return e;
}

ErrInfo ErrInfo::evalResult(int32_t r, const uint32_t words[5]) {
    ErrInfo e;
    e.infoType = EI_EVAL_RESULT;
    if (r != 0) e.status = ST_ERR, e.errCode = ERR_EVAL;
    e.detail[0] = uint32_t(r);
    // The return value and these five words fill all six detail entries.
    std::memcpy(&e.detail[1], words, 5 * 4);
    return e;
}

ErrInfo ErrInfo::modifyResult(int32_t r, uint32_t w0, uint32_t w1) {
    ErrInfo e;
    e.infoType = EI_MODIFY_RESUL;
    if (r != 0) e.status = ST_ERR, e.errCode = ERR_MODIFY;
    e.detail[0] = uint32_t(r);
    e.detail[1] = w0;
    e.detail[2] = w1;
    return e;
}

ErrInfo ErrInfo::conditionResult(int32_t r, uint32_t w0, uint32_t w1) {
    ErrInfo e;
    e.infoType = EI_EVAL_CONDITION_RESULT;
    // Here -1 does not count as a failure; it still reaches the reader in detail[0].
    if (r != 0 && r != -1) e.status = ST_ERR, e.errCode = ERR_CONDITION;
    e.detail[0] = uint32_t(r);
    e.detail[1] = w0;
    e.detail[2] = w1;
    return e;
}

ErrInfo ErrInfo::inspectResult(uint32_t inspector) {
    ErrInfo e;
    e.infoType = EI_INSPECT_RESULT;
    e.detail[0] = inspector;
    return e;
}

static ErrInfo memberLike(uint32_t type, int32_t r, const uint32_t words[4], uint8_t flag) {
    ErrInfo e;
    e.infoType = type;
    if (r != 0) e.status = ST_ERR, e.errCode = ERR_EVAL;
    e.detail[0] = uint32_t(r);
    std::memcpy(&e.detail[1], words, 4 * 4);
    // Four words occupy detail[1] to detail[4], which leaves the last entry for the flag.
    e.detail[5] = flag;
    return e;
}

ErrInfo ErrInfo::memberResult(int32_t r, const uint32_t words[4], uint8_t flag) {
    return memberLike(EI_INSPECT_MEMBER_RESULT, r, words, flag);
}

ErrInfo ErrInfo::propertyResult(int32_t r, const uint32_t words[4], uint8_t flag) {
    return memberLike(EI_PROPERTY_RESULT, r, words, flag);
}

ErrInfo ErrInfo::propertyChangeResult(int32_t r) {
    ErrInfo e;
    e.infoType = EI_PROPERTY_CHANGE_RESULT;
    if (r != 0) e.status = ST_ERR, e.errCode = ERR_EVAL;
    e.detail[0] = uint32_t(r);
    return e;
}

int ErrInfo::copyTo(ErrInfo* to) const {
    // These types are results and are passed on even when they succeeded. Types outside the range,
    // such as EI_OS_ERR and EI_PROPERTY_CHANGE_RESULT, are passed on only with status ST_ERR.
    bool typed = infoType >= EI_EVAL_RESULT && infoType <= EI_PROPERTY_RESULT;
    if (!typed && status != ST_ERR) {
        // Only the status is written here; the other fields keep their old contents.
        to->status = ST_OK;
        return 0;
    }
    to->status = typed ? status : ST_ERR;
    to->errCode = errCode;
    to->infoType = infoType;
    to->ticket = 0;
    std::memcpy(to->detail, detail, sizeof detail);
    return 1;
}

}  // namespace dbk
