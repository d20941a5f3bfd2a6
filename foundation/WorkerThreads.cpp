#include "foundation/WorkerThreads.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#ifdef VX_HAVE_TBB
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>
#endif

namespace {

constexpr long kMaxThreads = 256;

// The count VEXORA_THREADS asks for; 0 when it asks for none that can be taken.
int RequestedThreads() {
  const char* text = std::getenv("VEXORA_THREADS");
  if (text == nullptr || *text < '0' || *text > '9') return 0;
  char* end = nullptr;
  const long count = std::strtol(text, &end, 10);
  if (*end != '\0' || count < 1 || count > kMaxThreads) return 0;
  return int(count);
}

#ifdef VX_HAVE_TBB
// Address space a thread beside the caller takes under a limit of it: its stack, the heap the C
// library reserves for it and a share of the work.
constexpr unsigned long long kAddressPerThread = 256ull << 20;

// Under a limit of the process's address space, 1 + the threads the room left below it holds
// at kAddressPerThread each; kMaxThreads without a limit. The thread library starts its threads
// from one of its own, where a refusal would end the program: the count must fit beforehand.
long ThreadsTheAddressLimitHolds() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kMaxThreads;
  unsigned long long pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  const unsigned long long used = pages * (unsigned long long)(sysconf(_SC_PAGESIZE));
  const unsigned long long cap = limit.rlim_cur;
  if (used >= cap) return 1;
  return long(std::min<unsigned long long>(kMaxThreads, 1 + (cap - used) / kAddressPerThread));
}

// The threads the machine gives the process (its processors, or what its affinity mask, quota
// and address-space limit allow), 1 .. 256; taken once.
int MachineThreads() {
  static const int threads = [] {
    const long processors = oneapi::tbb::info::default_concurrency();
    const long count = std::min(std::min(processors, kMaxThreads), ThreadsTheAddressLimitHolds());
    return count < 1 ? 1 : int(count);
  }();
  return threads;
}

// One arena per thread count and use, kept to the end of the program (never destroyed, so that
// no arena outlives the scheduler at exit), so that its threads stay ready between uses.
// Background arenas reserve no slot for the caller, which goes on with its own work. No arena
// asks the thread library for more worker threads than the machine gives beside the calling
// thread (an arena of n slots with one reserved asks for n − 1, a background arena for n): the
// library grants no more and would print a warning of its own about the request.
oneapi::tbb::task_arena& KeptArena(int threads, bool background) {
  static std::mutex guard;
  static auto& arenas =
      *new std::map<std::pair<int, bool>, std::unique_ptr<oneapi::tbb::task_arena>>;
  const int slots = std::min(threads, background ? MachineThreads() - 1 : MachineThreads());
  const std::lock_guard<std::mutex> lock(guard);
  std::unique_ptr<oneapi::tbb::task_arena>& kept = arenas[{slots, background}];
  if (!kept) kept = std::make_unique<oneapi::tbb::task_arena>(slots, background ? 0 : 1);
  return *kept;
}
#endif

}  // namespace

int WorkerThreadCount() {
#ifdef VX_HAVE_TBB
  const int machine = MachineThreads();
  const int requested = RequestedThreads();
  return requested > 0 ? std::min(requested, machine) : machine;
#else
  return 1;
#endif
}

int WorkerThreadsAsked() { return RequestedThreads(); }

void ForEachPiece(int threads, int count, const std::function<void(int)>& piece) {
#ifdef VX_HAVE_TBB
  if (threads > 1 && count > 1 && MachineThreads() > 1) {
    try {
      KeptArena(threads, false).execute([&] {
        oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<int>(0, count, 1),
                                  [&](const oneapi::tbb::blocked_range<int>& range) {
                                    for (int k = range.begin(); k != range.end(); ++k) piece(k);
                                  });
      });
      return;
    } catch (const std::exception&) {
      // The pool's threads could not start (the system refused them, memory ran out): every
      // piece runs here in order, those that ran already again, to the same result.
    }
  }
#else
  (void)threads;
#endif
  for (int k = 0; k < count; ++k) piece(k);
}

std::future<void> RunInBackground(int threads, std::function<void()> task) {
  auto packaged = std::make_shared<std::packaged_task<void()>>(std::move(task));
  std::future<void> done = packaged->get_future();
#ifdef VX_HAVE_TBB
  if (threads > 1 && MachineThreads() > 1) {
    try {
      KeptArena(threads, true).enqueue([packaged] { (*packaged)(); });
      return done;
    } catch (const std::exception&) {
      // No thread to run it: it runs here.
    }
  }
#else
  (void)threads;
#endif
  (*packaged)();
  return done;
}
