// Positioned reads of the file under a unit, outside the unit's own read-ahead.
#include "platform/unit_bytes.h"

#include "platform/iostat.h"
#include "platform/osfile.h"
#include "platform/unit_table.h"

namespace platform {

UnitBytes UnitBytes::Of(int unit) {
  UnitBytes view;
  const unit::Unit* u = unit::Find(unit);
  if (u == nullptr || u->fd < 0) return view;
  view.fd_ = u->fd;
  int err = 0;
  const std::int64_t size = OsFileSize(u->fd, &err);
  view.size_ = size < 0 ? -1 : size;
  return view;
}

std::int64_t UnitBytes::ReadAt(std::span<std::byte> buf, std::int64_t offset, int* status) const {
  if (fd_ < 0) {
    *status = kIosNotOpen;
    return -1;
  }
  int err = 0;
  const std::int64_t r = OsPread(fd_, buf, offset, &err);
  if (r < 0) *status = IosFromErrno(err, true);
  return r;
}

}  // namespace platform
