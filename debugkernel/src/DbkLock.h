// Guard that holds the kernel's critical section for the run of one operation.
#pragma once

namespace dbk {

class IDbk;

class DbkLock {
  public:
    // what names the operation in traces; skip leaves the lock alone (Java no-lock paths).
    DbkLock(IDbk* dbk, const char* what, int skip = 0);
    ~DbkLock();
    DbkLock(const DbkLock&) = delete;
    DbkLock& operator=(const DbkLock&) = delete;
    const char* what() const { return what_; }

  private:
    IDbk* dbk_;
    int skip_;
    const char* what_;
};

}  // namespace dbk
