/*
 * Implements the worker on the standard library, with the mutex, the condition and the thread kept
 * together behind one pointer.
 */
#include "engine/WorkerThread.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/AppError.h"

struct WorkerThread::State {
  std::mutex mutex;
  std::condition_variable condition;
  std::thread thread;
};

WorkerThread::WorkerThread() : state_(std::make_unique<State>()) {}
WorkerThread::~WorkerThread() { Join(); }

void WorkerThread::Start(std::function<void()> body) {
  try {
    state_->thread = std::thread(std::move(body));
  } catch (const std::system_error&) {
    throw AppError("Cannot start a thread");
  }
}

void WorkerThread::Join() {
  if (state_->thread.joinable()) state_->thread.join();
}

void WorkerThread::Lock() { state_->mutex.lock(); }
void WorkerThread::Unlock() { state_->mutex.unlock(); }

void WorkerThread::Wait() {
  // The caller already holds the mutex, so the lock adopts it; std::mutex may not be locked twice
  // by one thread.
  std::unique_lock<std::mutex> lock(state_->mutex, std::adopt_lock);
  state_->condition.wait(lock);
  // Lets go without unlocking: the caller still holds the mutex and unlocks it itself.
  lock.release();
}

void WorkerThread::NotifyAll() { state_->condition.notify_all(); }
