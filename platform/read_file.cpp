#include "platform/read_file.h"

#include "platform/heap.h"

namespace {

// The whole file (or its first `limit` bytes) in one buffer of its size.
class WholeFile final : public ChunkSink {
 public:
  explicit WholeFile(size_t most) : limit(most) {}
  void Begin(uint64_t size) override {
    wanted = static_cast<size_t>(size < limit ? size : limit);
    bytes = FileBytes(wanted);
    // Taken one fault at a time inside read(), the pages cost more than the copy.
    PreparePagesForWriting(bytes.Data(), wanted);
    filled = 0;
  }
  std::span<char> Space() override { return {bytes.Data() + filled, wanted - filled}; }
  bool Took(size_t count) override {
    filled += count;
    return true;
  }
  FileBytes Bytes() {
    bytes.Truncate(filled);
    return std::move(bytes);
  }

 private:
  size_t limit, wanted = 0, filled = 0;
  FileBytes bytes;
};

}  // namespace

ReadResult ReadRegularFile(const std::string& path, size_t limit) {
  WholeFile whole(limit);
  if (const auto failure = ReadRegularFileInChunks(path, whole)) return *failure;
  return whole.Bytes();
}
