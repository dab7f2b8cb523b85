// The two manual-reset events through which the IDE's thread and an evaluator thread hand
// control to each other: the request event (IDE -> evaluator) and the done event (back).
#pragma once

namespace dbk {

class EvalSignals {
  public:
    virtual ~EvalSignals() = default;
    virtual void setRequest() = 0;
    virtual void waitRequest() = 0;  // no time-out
    virtual void resetRequest() = 0;
    virtual void setDone() = 0;
    virtual void waitDone() = 0;  // no time-out
    virtual void resetDone() = 0;
};

}  // namespace dbk
