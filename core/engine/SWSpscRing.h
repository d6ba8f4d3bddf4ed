#pragma once
// A ring of values between one producer thread and one consumer thread, made
// at its full size up front: neither side ever allocates, locks or waits.
// A push that does not fit whole is refused, so the producer can count it.
// Clear is for a moment when neither side runs (both are held by locks).
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

template <typename T>
class SWSpscRing {
public:
    // Room for at least `capacity` values (rounded up to a power of two).
    explicit SWSpscRing(std::size_t capacity) {
        std::size_t n = 1;
        while (n < capacity) n <<= 1;
        size_ = n;
        data_ = std::make_unique<T[]>(n);
    }
    SWSpscRing(const SWSpscRing&) = delete;
    SWSpscRing& operator=(const SWSpscRing&) = delete;

    std::size_t Capacity() const { return size_; }

    // Producer: the values fit and are added, or nothing is added.
    bool Push(const T* values, std::size_t n) {
        const std::uint64_t w = write_.load(std::memory_order_relaxed);
        const std::uint64_t r = read_.load(std::memory_order_acquire);
        if (n > size_ - static_cast<std::size_t>(w - r)) return false;
        for (std::size_t i = 0; i < n; ++i) data_[(w + i) & (size_ - 1)] = values[i];
        write_.store(w + n, std::memory_order_release);
        return true;
    }
    bool Push(const T& value) { return Push(&value, 1); }

    // Consumer: how many values wait, and taking up to n of them in order.
    std::size_t Readable() const {
        return static_cast<std::size_t>(write_.load(std::memory_order_acquire) - read_.load(std::memory_order_relaxed));
    }
    std::size_t Pop(T* out, std::size_t n) {
        const std::uint64_t r = read_.load(std::memory_order_relaxed);
        n = std::min(n, static_cast<std::size_t>(write_.load(std::memory_order_acquire) - r));
        for (std::size_t i = 0; i < n; ++i) out[i] = data_[(r + i) & (size_ - 1)];
        read_.store(r + n, std::memory_order_release);
        return n;
    }
    bool Pop(T& out) { return Pop(&out, 1) == 1; }

    // Values ever pushed and ever taken: a producer can mark a place in the
    // stream (a command issued after the n-th value) for the consumer.
    std::uint64_t Pushed() const { return write_.load(std::memory_order_acquire); }
    std::uint64_t Popped() const { return read_.load(std::memory_order_acquire); }

    void Clear() {
        read_.store(0, std::memory_order_relaxed);
        write_.store(0, std::memory_order_relaxed);
    }

private:
    std::size_t size_;
    std::unique_ptr<T[]> data_;
    std::atomic<std::uint64_t> write_{0};
    std::atomic<std::uint64_t> read_{0};
};
