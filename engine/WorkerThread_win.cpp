/*
 * Implements the worker on Win32 calls. Start stores the body beside the lock and the thread
 * handle, and the new thread runs it from there; the handle also tells Join whether there is a
 * thread to wait for.
 */
#include "engine/WorkerThread.h"

#include <windows.h>

#include "base/AppError.h"

struct WorkerThread::State {
  SRWLOCK lock = SRWLOCK_INIT;
  CONDITION_VARIABLE condition = CONDITION_VARIABLE_INIT;
  HANDLE thread = nullptr;
  std::function<void()> body;
};

namespace {

DWORD WINAPI RunBody(void* state) {
  static_cast<std::function<void()>*>(state)->operator()();
  return 0;
}

}  // namespace

WorkerThread::WorkerThread() : state_(std::make_unique<State>()) {}
WorkerThread::~WorkerThread() { Join(); }

void WorkerThread::Start(std::function<void()> body) {
  state_->body = std::move(body);
  // The thread gets a pointer to the stored body, not a copy, so the state must outlive it; the
  // destructor's Join sees to that.
  state_->thread = CreateThread(nullptr, 0, RunBody, &state_->body, 0, nullptr);
  if (!state_->thread) throw AppError("Cannot start a thread");
  // The worker prepares pictures ahead: the window's thread, which draws, comes first.
  SetThreadPriority(state_->thread, THREAD_PRIORITY_BELOW_NORMAL);
}

void WorkerThread::Join() {
  if (!state_->thread) return;
  WaitForSingleObject(state_->thread, INFINITE);
  CloseHandle(state_->thread);
  // A later Join, such as the destructor's, then returns at once instead of using a closed handle.
  state_->thread = nullptr;
}

void WorkerThread::Lock() { AcquireSRWLockExclusive(&state_->lock); }
void WorkerThread::Unlock() { ReleaseSRWLockExclusive(&state_->lock); }
void WorkerThread::Wait() { SleepConditionVariableSRW(&state_->condition, &state_->lock, INFINITE, 0); }
void WorkerThread::NotifyAll() { WakeAllConditionVariable(&state_->condition); }
