// The host's two manual-reset events over a mutex and condition variable, so that the request
// protocol runs between std::threads in the native tests.
#pragma once
#include <condition_variable>
#include <mutex>

#include "EvalSignals.h"

namespace dbktest {

class StdEvalSignals : public dbk::EvalSignals {
  public:
    void setRequest() override { set(request_); }
    void waitRequest() override { wait(request_); }
    void resetRequest() override { reset(request_); }
    void setDone() override { set(done_); }
    void waitDone() override { wait(done_); }
    void resetDone() override { reset(done_); }

  private:
    void set(bool& flag) {
        std::lock_guard<std::mutex> g(m_);
        flag = true;
        cv_.notify_all();
    }
    void wait(bool& flag) {
        std::unique_lock<std::mutex> g(m_);
        cv_.wait(g, [&] { return flag; });
    }
    void reset(bool& flag) {
        std::lock_guard<std::mutex> g(m_);
        flag = false;
    }
    std::mutex m_;
    std::condition_variable cv_;
    bool request_ = false;
    bool done_ = false;
};

}  // namespace dbktest
