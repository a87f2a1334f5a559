#pragma once
// Locks the compiler checks: a Mutex and its scoped lock carry clang's
// capability attributes, so that -Wthread-safety (on in every clang build)
// reports a member marked QRFX_GUARDED_BY(m) used without m held. Other
// compilers see plain std::mutex and std::unique_lock.

#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define QRFX_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define QRFX_THREAD_ANNOTATION(x)
#endif

/// A type whose objects are locks.
#define QRFX_CAPABILITY(name) QRFX_THREAD_ANNOTATION(capability(name))
/// A type whose objects hold a lock for their lifetime.
#define QRFX_SCOPED_CAPABILITY QRFX_THREAD_ANNOTATION(scoped_lockable)
/// A member read or written only with the lock held.
#define QRFX_GUARDED_BY(lock) QRFX_THREAD_ANNOTATION(guarded_by(lock))
/// A function (or lambda) called only with the lock held.
#define QRFX_REQUIRES(...) QRFX_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
/// A function called only without the lock held (it takes the lock itself).
#define QRFX_EXCLUDES(...) QRFX_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define QRFX_ACQUIRE(...) QRFX_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define QRFX_RELEASE(...) QRFX_THREAD_ANNOTATION(release_capability(__VA_ARGS__))

namespace qrfx {

/// A std::mutex the analysis knows as a lock.
class QRFX_CAPABILITY("mutex") Mutex {
 public:
  void lock() QRFX_ACQUIRE() { mutex_.lock(); }
  void unlock() QRFX_RELEASE() { mutex_.unlock(); }

 private:
  friend class MutexLock;
  std::mutex mutex_;
};

/// Holds a Mutex from its construction to its end, and waits on condition
/// variables with it.
class QRFX_SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) QRFX_ACQUIRE(mutex) : lock_(mutex.mutex_) {}
  ~MutexLock() QRFX_RELEASE() = default;
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  /// Waits on ready_changed until ready() is true; the lock is held whenever
  /// ready runs and when this returns.
  template <typename Ready>
  void Wait(std::condition_variable& ready_changed, Ready ready) {
    ready_changed.wait(lock_, ready);
  }

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace qrfx
