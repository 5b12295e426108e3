#pragma once
// Runs numbered jobs on several threads and hands their results back in number order.
//
// The archive is written in entry order while files are compressed ahead of the writer:
//   OrderedPool<Prepared> pool(count, threads, ahead, [&](size_t i) { return Prepare(i); });
//   for (size_t i = 0; i < count; ++i) Write(pool.Take(i));
// At most `ahead` results wait beyond the one the writer takes next, so memory stays
// bounded whatever the count. A job that throws has its exception rethrown by Take,
// in order, as if the jobs had run one after another; the pool then stops starting jobs.
// Results do not depend on the number of threads as long as each job depends only on
// its number.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

template <class Result>
class OrderedPool {
public:
    OrderedPool(size_t count, unsigned threads, size_t ahead, std::function<Result(size_t)> job)
        : job_(std::move(job)), slots_(count), ahead_(ahead > 0 ? ahead : 1) {
        for (unsigned t = 0; t < threads && t < count; ++t)
            workers_.emplace_back([this] { Work(); });
    }

    ~OrderedPool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }

    OrderedPool(const OrderedPool&) = delete;
    OrderedPool& operator=(const OrderedPool&) = delete;

    // The result of job i; i must be 0, 1, 2, ... in turn. While it waits, whileWaiting
    // (when given) is called about ten times a second, without the pool's lock.
    Result Take(size_t i, const std::function<void()>& whileWaiting = nullptr) {
        std::unique_lock<std::mutex> lock(mutex_);
        taken_ = i;
        changed_.notify_all();
        while (!slots_[i].done) {
            if (!whileWaiting) {
                changed_.wait(lock, [&] { return slots_[i].done; });
                break;
            }
            changed_.wait_for(lock, std::chrono::milliseconds(100));
            if (slots_[i].done) break;
            lock.unlock();
            whileWaiting();
            lock.lock();
        }
        Slot slot = std::move(slots_[i]);
        slots_[i] = Slot();
        taken_ = i + 1;
        changed_.notify_all();
        if (slot.error) {
            stop_ = true;
            std::rethrow_exception(slot.error);
        }
        return std::move(slot.result);
    }

private:
    struct Slot {
        bool done = false;
        Result result{};
        std::exception_ptr error;
    };

    void Work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(
                lock, [&] { return stop_ || next_ >= slots_.size() || next_ <= taken_ + ahead_; });
            if (stop_ || next_ >= slots_.size()) return;
            const size_t i = next_++;
            lock.unlock();
            Slot slot;
            try {
                slot.result = job_(i);
            } catch (...) {
                slot.error = std::current_exception();
            }
            slot.done = true;
            lock.lock();
            slots_[i] = std::move(slot);
            changed_.notify_all();
        }
    }

    std::function<Result(size_t)> job_;
    std::vector<Slot> slots_;
    const size_t ahead_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t next_ = 0;   // the next job to start
    size_t taken_ = 0;  // the job the writer waits for or takes next
    bool stop_ = false;
    std::vector<std::thread> workers_;
};
