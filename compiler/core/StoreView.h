// StoreView: the read-only view of a class-path entry or source root during a command-line compile.
#pragma once

#include "IMissingClassCompiler.h"
#include "IStoreEntry.h"

namespace kavo {

// Lists a class for every source that has no class file beside it and hands a source found by
// lookup to the compile driver, answering a StoreBase placeholder instead.
class StoreView : public IStoreEntry {
  public:
    // The base must not be null (an internal assertion).
    explicit StoreView(StoreRef base);

    static StoreRef make(StoreRef base) { return std::make_shared<StoreView>(std::move(base)); }

    // The driver that compiles missing classes on demand; null unless the command line set it.
    static IMissingClassCompiler* compileDriver;

    const StoreRef& base() const { return baseEntry; }

    bool equals(IStoreEntry& other) override;
    int32_t hashCode() override { return baseEntry->hashCode(); }
    std::string toString() override { return baseEntry->getCanonicalPath().value_or(""); }
    int64_t timeStamp() override { return baseEntry->timeStamp(); }
    std::optional<std::string> getName() override { return baseEntry->getName(); }
    std::optional<std::string> getPath() override { return baseEntry->getPath(); }
    std::optional<std::string> getCanonicalPath() override { return baseEntry->getCanonicalPath(); }
    std::optional<std::string> getParent() override { return baseEntry->getParent(); }
    bool isDirectory() override { return baseEntry->isDirectory(); }
    std::optional<Bytes> readAll() override { throw IOFault("read error"); }
    int32_t read(std::span<uint8_t>) override { throw IOFault("read error"); }
    void write(std::span<const uint8_t>) override { throw IOFault("write error"); }
    std::optional<NameList> list() override;
    StoreRef lookup(const std::string& name) override;
    StoreRef child(const std::string& name) override;
    StoreRef create(const std::string&) override { throw IOFault("create error"); }
    StoreRef createDirectory(const std::string&) override { throw IOFault("createDir error"); }
    void close() override { baseEntry->close(); }

  private:
    StoreRef baseEntry;
};

}  // namespace kavo
