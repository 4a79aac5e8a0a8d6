// Thin layer over the system's file calls: open, positioned read and write with
// 64-bit offsets, sync, close, existence and access tests, remove and rename.
//
// Every routine retries a call interrupted by a signal (EINTR), loops over short
// transfers, opens files close-on-exec, and reports a failure as -1 with the
// saved errno in *err (err may be nullptr). Names are used as given; callers that
// want the case-insensitive lookup of the record-file run time call ResolveName
// first. Test code can make the Nth call of a kind fail (OsFailNthForTest).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Flags of OsOpen, combined with '|'.
enum OsOpenFlag : unsigned {
  kOsRead = 1u,              // read access
  kOsWrite = 2u,             // write access (with kOsRead: read and write)
  kOsCreate = 4u,            // create the file when it is missing (mode 0666 less umask)
  kOsExclusive = 8u,         // with kOsCreate: fail with EEXIST when the file exists
  kOsDeleteOnClose = 16u,    // unlink the name right after the open succeeded
  kOsTruncate = 32u,         // cut an existing file to length 0
  kOsOwnerWrite = 64u,       // with kOsCreate: mode 0644 (less umask) instead of 0666
};

// Opens `path`. On success returns a descriptor (>= 0), opened close-on-exec.
// On failure returns -1 and stores errno in *err. With kOsDeleteOnClose the
// name is removed at once, so the file disappears when the descriptor is
// closed (or the process ends); a failed unlink closes the file and fails.
// REQUIRES: flags hold kOsRead or kOsWrite.
int OsOpen(std::string_view path, unsigned flags, int* err);

// Creates an unnamed read-write temporary file in `dir` (empty: $TMPDIR, else
// /tmp). On success returns the descriptor; the name is already unlinked.
// On failure returns -1 with *err set.
int OsOpenTemp(std::string_view dir, int* err);

// Reads up to buf.size() bytes at byte `offset`. On success returns the number
// of bytes read, which is less than buf.size() only at the end of the file (0 at
// or past it). On failure returns -1 with *err set.
std::int64_t OsPread(int fd, std::span<std::byte> buf, std::int64_t offset, int* err);

// Writes all of `data` at byte `offset`, looping over short writes. On success
// returns data.size(). On failure returns -1 with *err set (a write that makes
// no progress counts as ENOSPC); part of the data may have been written.
std::int64_t OsPwrite(int fd, std::span<const std::byte> data, std::int64_t offset, int* err);

// Sequential read at the descriptor's position (a terminal or pipe too): one
// call, up to buf.size() bytes. Returns the number read (0 at the end of
// input), or -1 with *err set.
std::int64_t OsRead(int fd, std::span<std::byte> buf, int* err);

// Sequential write of all of `data` at the descriptor's position, looping over
// short writes. Returns data.size(), or -1 with *err set.
std::int64_t OsWrite(int fd, std::span<const std::byte> data, int* err);

// Size of the open file in bytes, or -1 with *err set.
std::int64_t OsFileSize(int fd, int* err);

// Cuts or extends the open file to `size` bytes. 0 on success, -1 with *err set.
int OsTruncate(int fd, std::int64_t size, int* err);

// Commits the file's data to the disk (fsync). 0 on success, -1 with *err set.
int OsSync(int fd, int* err);

// Closes the descriptor. 0 on success, -1 with *err set (the descriptor is gone
// either way; EINTR is not retried, as Linux has already closed it).
int OsClose(int fd, int* err);

// True when `path` names an existing file or directory.
bool OsExists(std::string_view path);

// access(2) test; `mode` is F_OK or R_OK/W_OK/X_OK. 0 when allowed, -1 with
// *err set otherwise.
int OsAccess(std::string_view path, int mode, int* err);

// Removes the file. 0 on success, -1 with *err set.
int OsRemove(std::string_view path, int* err);

// Renames `from` to `to`, replacing an existing `to`. 0 on success, -1 with
// *err set.
int OsRename(std::string_view from, std::string_view to, int* err);

// What OsStat tells of a file.
struct OsFileInfo {
  bool is_dir = false;       // a directory
  bool is_link = false;      // a symbolic link (only when links are not followed)
  unsigned mode = 0;         // permission bits (07777)
  std::uint64_t dev = 0;     // device and inode: the same pair is the same file
  std::uint64_t ino = 0;
  std::int64_t size = 0;     // bytes
};

// stat(2) of `path` (lstat(2) when !follow_links). 0 with *info filled, or -1
// with *err set (ENOENT for a missing file).
int OsStat(std::string_view path, bool follow_links, OsFileInfo* info, int* err);

// Sets the permission bits of the file (chmod(2)). 0, or -1 with *err set.
int OsChmod(std::string_view path, unsigned mode, int* err);
int OsChmodFd(int fd, unsigned mode, int* err);

// The process's file-creation mask (umask), left as it is.
unsigned OsCreationMask();

// The absolute name of `path` with every symbolic link followed (realpath(3)).
// 0 with *out set, or -1 with *err set (ENOENT when a part is missing).
int OsRealPath(std::string_view path, std::string* out, int* err);

// Renames `from` to `to` unless `to` exists (EEXIST then). 0, or -1 with *err
// set. On a file system that cannot refuse to replace, `to` is tested first.
int OsRenameNoReplace(std::string_view from, std::string_view to, int* err);

// Creates a unique file from `templ`, whose name ends in "XXXXXX" (mkostemp):
// *templ receives the name. Returns the descriptor, or -1 with *err set.
int OsMakeTemp(std::string* templ, int* err);

// The names in directory `dir` ("" the current one), "." and ".." left out, in
// the order the system lists them. 0, or -1 with *err set (then *names is empty).
int OsListDir(std::string_view dir, std::vector<std::string>* names, int* err);

// Creates directory `path` (mode 0777 less umask). 0, or -1 with *err set.
int OsMakeDir(std::string_view path, int* err);

// Removes directory `path` and everything in it. Symbolic links are removed,
// never followed; an entry that cannot be removed is left (each is tried once),
// and so is the directory then. Does nothing when `path` is not a directory
// (a link to one included). 0 when the directory is gone, else -1.
int OsRemoveTree(std::string_view path);

// The current directory. 0 with *out set, or -1 with *err set.
int OsCurrentDir(std::string* out, int* err);

// Changes the current directory. 0, or -1 with *err set.
int OsChangeDir(std::string_view path, int* err);

// Removes the file `path` with async-signal-safe calls only (for a signal
// handler: no allocation, no fault injection). 0, or -1.
int OsRemoveInSignalHandler(const char* path);

// The system's text of error number `err` (strerror).
std::string OsErrorText(int err);

// Resolves a file name component by component: the exact name first, else the
// one directory entry that differs only in letter case; several such entries,
// or none, leave the component as built.
std::string ResolveName(std::string_view name);

// --- Test seam -----------------------------------------------------------------

// Kinds of call that can be made to fail.
enum class OsOp { kOpen, kRead, kWrite, kSync, kClose, kTruncate, kRemove, kRename, kCount };

// From now on, the nth call (n >= 1) of kind `op` fails with `err` without
// reaching the system; with `persistent`, every later call of that kind fails
// too. n <= 0 disarms the kind. With `err` 0 a read stops short at that call (as
// at the end of the file) and a write makes no progress (so it fails with ENOSPC).
void OsFailNthForTest(OsOp op, int n, int err, bool persistent = false);

// True while a failure of kind `op` is armed or firing: a caller that could answer
// a call itself must make it then, so that the injected failure still happens.
bool OsFaultArmed(OsOp op);

// Caps every system read and write at `max_bytes` per call (0: no cap), so that
// tests exercise the loops over short transfers.
void OsShortTransfersForTest(std::size_t max_bytes);

// Disarms every injected fault and the transfer cap; clears the counts.
void OsClearFaultsForTest();

// Number of failures injected for `op` since the last OsClearFaultsForTest.
int OsInjectedFailuresForTest(OsOp op);

}  // namespace platform
