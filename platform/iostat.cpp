// The one mapping from the system's error numbers to the run time's I/O statuses.
#include "platform/iostat.h"

#include <cerrno>

namespace platform {
namespace {

// Statuses that have a number of their own; 0 when the error has none.
int SpecificStatus(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return kIosFileNotFound;
    case EEXIST:
      return kIosFileExists;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kIosAccessDenied;
    case EROFS:
    case ETXTBSY:
      return kIosReadOnly;
    case EMFILE:
    case ENFILE:
      return kIosTooManyFiles;
    case ENOSPC:
    case EDQUOT:
      return kIosNoSpace;
    case ENAMETOOLONG:
      return kIosFileNameError;
    default:
      return 0;
  }
}

}  // namespace

int IosFromErrno(int err, bool reading) {
  if (err == 0) return kIosOk;
  const int s = SpecificStatus(err);
  if (s != 0) return s;
  return reading ? kIosReadError : kIosWriteError;
}

int IosFromOpenErrno(int err) {
  if (err == 0) return kIosOk;
  const int s = SpecificStatus(err);
  return s != 0 ? s : kIosOpenFailure;
}

}  // namespace platform
