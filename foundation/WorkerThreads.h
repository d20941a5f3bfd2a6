#pragma once
// The threads the parallel loops of the program may use (thresholding, the surface road). Each
// such loop cuts its work into pieces and puts their results together in a fixed order, so its
// output is the same bytes for every thread count.
//
// VEXORA_THREADS set to a whole number from 1 to 256 gives the count (1 runs every loop on the
// calling thread). When it is unset or holds anything else, the count is the number of
// processors the process may run on; it is 1 in a build without oneTBB.
#include <functional>
#include <future>

int WorkerThreadCount();

// Runs piece(k) for every k in 0 … count − 1, on up to `threads` threads (oneTBB's work
// stealing, so a thread the system does not run holds nobody up), and returns when all have
// run. With one thread, or one piece, they run in order on the calling thread, and so they do
// when the threads cannot be started (a piece that ran already runs again). The pieces must
// not depend on each other's results.
void ForEachPiece(int threads, int count, const std::function<void(int)>& piece);

// Starts task on a worker thread, one of at most `threads` kept for such tasks, and returns at
// once; the future is ready when the task has run (with the exception it threw, if any). With
// one thread, in a build without oneTBB, or when no thread can be started, the task runs on
// the calling thread before the call returns. The caller keeps whatever the task uses alive until
// the future is ready.
std::future<void> RunInBackground(int threads, std::function<void()> task);
