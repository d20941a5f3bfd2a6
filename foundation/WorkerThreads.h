#pragma once
// The threads the parallel loops of the program may use (thresholding, the surface road). Each
// such loop cuts its work into pieces and puts their results together in a fixed order, so its
// output is the same bytes for every thread count.
//
// The count is the number of processors the process may run on (its affinity mask and quota
// taken into account, and under a limit of the address space no more than 1 + the room left
// below it at 256 MB a thread, so that no thread the library would start is refused);
// VEXORA_THREADS set to a whole number from 1 to 256 asks for that many instead (1 runs every
// loop on the calling thread), and gets at most that count. A value that is not such a number
// is not taken. The count is 1 in a build without oneTBB. The
// thread library is never asked for more threads than the machine gives, so it never prints.
#include <functional>
#include <future>

int WorkerThreadCount();
// The count VEXORA_THREADS asks for (1 .. 256), 0 when it is unset or not taken; a caller that
// reports the threads says so when this is more than WorkerThreadCount().
int WorkerThreadsAsked();

// Runs piece(k) for every k in 0 … count − 1, on up to `threads` threads (at most the
// processors) (oneTBB's work
// stealing, so a thread the system does not run holds nobody up), and returns when all have
// run. With one thread, or one piece, they run in order on the calling thread, and so they do
// when the threads cannot be started (a piece that ran already runs again). The pieces must
// not depend on each other's results.
void ForEachPiece(int threads, int count, const std::function<void(int)>& piece);

// Starts task on a worker thread, one of at most `threads` kept for such tasks (at most the
// processors but one, the caller's), and returns at once; the future is ready when the task has run
// (with the exception it threw, if any). With one thread, in a build without oneTBB, or when no
// thread can be started, the task runs on the calling thread before the call returns. The caller
// keeps whatever the task uses alive until the future is ready.
std::future<void> RunInBackground(int threads, std::function<void()> task);
