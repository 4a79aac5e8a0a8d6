// Prefaulting by helper threads (see prefault.h).
#include "platform/prefault.h"
#include "platform/workers.h"

#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace platform {
namespace {

// One region to fault in, and the CPUs the helper may use once it runs.
struct Job {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
  cpu_set_t allowed;
};

// The helpers not yet joined; joined at exit by the destructor, so that none runs
// while the process tears down.
struct Helpers {
  std::mutex lock;
  std::vector<pthread_t> threads;
  void JoinAll() {
    std::vector<pthread_t> done;
    {
      const std::lock_guard<std::mutex> hold(lock);
      done.swap(threads);
    }
    for (pthread_t t : done) pthread_join(t, nullptr);
  }
  ~Helpers() { JoinAll(); }
};

Helpers& H() {
  static Helpers helpers;
  return helpers;
}

// The pages that hold any byte of [DATA, DATA+BYTES): they lie in its mapping.
void PageRange(void* data, std::size_t bytes, std::uintptr_t& start, std::uintptr_t& end) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<std::uintptr_t>(data);
  start = first & ~(page - 1);
  end = (first + bytes + page - 1) & ~(page - 1);
}

// Faults in the pages [START, END) a piece at a time, so that a failure (a piece
// unmapped meanwhile, a kernel without the call) ends the work early.
void PopulatePages(std::uintptr_t start, std::uintptr_t end) {
  constexpr std::uintptr_t kPiece = 1 << 20;
  for (std::uintptr_t p = start; p < end; p += kPiece) {
    const std::uintptr_t n = end - p < kPiece ? end - p : kPiece;
    if (::madvise(reinterpret_cast<void*>(p), n, MADV_POPULATE_WRITE) != 0) break;
  }
}

// Asks that the whole large pages within [START, END) be backed by large pages, so that
// mapping them in takes one fault each (a region this long is about to be written
// throughout; what it holds does not change).
void AdviseLargePages(std::uintptr_t start, std::uintptr_t end) {
  constexpr std::uintptr_t kLarge = kLargeBlockBytes;
  const std::uintptr_t from = (start + kLarge - 1) & ~(kLarge - 1);
  const std::uintptr_t to = end & ~(kLarge - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

void* Populate(void* arg) {
  Job* job = static_cast<Job*>(arg);
  // Started on a CPU of its own (see PrefaultForWrite); from now on any of the allowed.
  pthread_setaffinity_np(pthread_self(), sizeof job->allowed, &job->allowed);
  PopulatePages(job->start, job->end);
  delete job;
  return nullptr;
}

// Asks that the thread be started on an allowed CPU other than the caller's: left to
// itself, the scheduler may queue a new thread behind its busy parent for milliseconds
// before it moves it to an idle CPU, and the pages would be faulted in too late.
void StartElsewhere(pthread_attr_t& attr, const cpu_set_t& allowed) {
  const int here = sched_getcpu();
  if (here < 0 || CPU_COUNT(&allowed) < 2) return;
  for (int k = 1; k < CPU_SETSIZE; ++k) {
    const int cpu = (here + k) % CPU_SETSIZE;
    if (!CPU_ISSET(cpu, &allowed)) continue;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    pthread_attr_setaffinity_np(&attr, sizeof one, &one);
    return;
  }
}

}  // namespace

void PrefaultForWrite(void* data, std::size_t bytes) {
  if (data == nullptr || bytes < kPrefaultMinBytes) return;
  Job* job = new Job;
  PageRange(data, bytes, job->start, job->end);
  AdviseLargePages(job->start, job->end);
  if (sched_getaffinity(0, sizeof job->allowed, &job->allowed) != 0) CPU_ZERO(&job->allowed);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  StartElsewhere(attr, job->allowed);
  Helpers& h = H();
  const std::lock_guard<std::mutex> hold(h.lock);
  pthread_t thread;
  const HelperThreadStart quiet;
  if (pthread_create(&thread, &attr, Populate, job) == 0 ||
      pthread_create(&thread, nullptr, Populate, job) == 0) {
    h.threads.push_back(thread);
  } else {
    delete job;  // no thread to be had: the pages fault in as they are written
  }
  pthread_attr_destroy(&attr);
}

void WaitForPrefaults() { H().JoinAll(); }

void FreeBlock::operator()(void* p) const {
  if (mapped > 0) {
    ::munmap(p, mapped);
  } else {
    std::free(p);
  }
}

Block ZeroedBlock(std::size_t bytes) {
  if (bytes >= kLargeBlockBytes) {
    // A mapping with room to align its start, cut to the aligned part; fresh mappings
    // read as zeros.
    const std::size_t length = (bytes + kLargeBlockBytes - 1) / kLargeBlockBytes * kLargeBlockBytes;
    void* raw = ::mmap(nullptr, length + kLargeBlockBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return Block();
    const auto at = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t start = (at + kLargeBlockBytes - 1) & ~(std::uintptr_t{kLargeBlockBytes} - 1);
    if (start > at) ::munmap(raw, start - at);
    const std::uintptr_t end = at + length + kLargeBlockBytes;
    if (end > start + length) ::munmap(reinterpret_cast<void*>(start + length), end - (start + length));
    // Large pages only where the block fills them: a last one it only reaches into
    // would take memory that the block never uses.
    ::madvise(reinterpret_cast<void*>(start), bytes / kLargeBlockBytes * kLargeBlockBytes, MADV_HUGEPAGE);
    return Block(reinterpret_cast<std::byte*>(start), FreeBlock{length});
  }
  // calloc leaves memory fresh from the system unwritten: it is zero already.
  return Block(static_cast<std::byte*>(std::calloc(bytes == 0 ? 1 : bytes, 1)));
}

void PopulateForWrite(void* data, std::size_t bytes) {
  if (data == nullptr || bytes == 0) return;
  std::uintptr_t start = 0, end = 0;
  PageRange(data, bytes, start, end);
  AdviseLargePages(start, end);
  PopulatePages(start, end);
}

void KeepFreedMemory() {
  // Blocks below the mapping threshold come from the heap, and a heap whose free top
  // stays below the trim threshold is not cut back.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

}  // namespace platform
