// The bytes of the file a unit is open on, read where they lie in the file: for a
// reader that takes a file's records in parts on several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

// A view of the file under a unit, taken on the calling thread (the unit table is not
// safe to use from several threads); reading through it is safe from any thread. It
// holds while the unit stays open. Bytes the unit still buffers for writing are not in
// the file: RecordPlace gives a place only when there are none.
class UnitBytes {
 public:
  // The file of UNIT, or an invalid view for a unit that is not open on a file
  // (standard streams included).
  static UnitBytes Of(int unit);

  bool valid() const { return fd_ >= 0; }
  // The file's size when the view was taken; -1 when it cannot be had.
  std::int64_t size() const { return size_; }

  // Reads up to BUF.size() bytes at OFFSET. Returns the count, short only at the end
  // of the file (0 at or past it), or -1 with *STATUS set to the read status.
  std::int64_t ReadAt(std::span<std::byte> buf, std::int64_t offset, int* status) const;

 private:
  int fd_ = -1;
  std::int64_t size_ = -1;
};

}  // namespace platform
