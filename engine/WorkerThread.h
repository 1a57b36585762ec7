#pragma once
// One worker thread with a lock and a condition to wait on. The engine uses the Win32 thread,
// slim lock and condition variable directly: the posix-thread runtime behind std::thread adds
// about 28 KB to a program whose size is fixed. Native builds use the standard library.
#include <functional>
#include <memory>

class WorkerThread {
 public:
  WorkerThread();
  // Waits for a started thread to end.
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Runs body on the new thread, which on Windows runs below normal priority, after the thread
  // that started it. Fails with AppError when no thread can be started.
  void Start(std::function<void()> body);
  // Waits for the thread to end (nothing when none runs).
  void Join();

  void Lock();
  void Unlock();
  // With the lock held: releases it, sleeps until NotifyAll (or spuriously), and takes it again.
  void Wait();
  void NotifyAll();

  // Holds the lock for a scope.
  class Locked {
   public:
    explicit Locked(WorkerThread& thread) : thread_(thread) { thread_.Lock(); }
    ~Locked() { thread_.Unlock(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

   private:
    WorkerThread& thread_;
  };

 private:
  struct State;
  std::unique_ptr<State> state_;
};
