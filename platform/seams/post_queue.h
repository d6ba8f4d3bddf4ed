/*
 * Passes records between threads through a fixed ring whose cells each carry a sequence number
 * saying whose turn it is. A pusher claims a position by advancing tail_, copies its record in and
 * publishes it through the sequence; a popper mirrors this with head_ and then frees the cell for
 * the next lap.
 */
#pragma once
// A bounded multi-producer queue of fixed-size records. Pushing never
// allocates and never waits, so the audio and MIDI threads can use it; a full
// queue drops the record and says so.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace plat {

template <typename T, std::size_t N>
class BoundedQueue {
    // Masking with N - 1 picks the right cell only for a power of two.
    static_assert((N & (N - 1)) == 0, "capacity must be a power of two");

public:
    BoundedQueue() {
        for (std::size_t i = 0; i < N; ++i) cells_[i].seq.store(i, std::memory_order_relaxed);
    }

    bool TryPush(const T& v) noexcept {
        std::size_t pos = tail_.load(std::memory_order_relaxed);
        for (;;) {
            Cell& c = cells_[pos & (N - 1)];
            std::size_t seq = c.seq.load(std::memory_order_acquire);
            // With N = 4 and pos 5, cell 1 is free when seq is 5. A seq of 2 still holds the
            // record of position 1, so the queue is full; 6 means another pusher took position 5.
            auto diff = static_cast<std::intptr_t>(seq) - static_cast<std::intptr_t>(pos);
            if (diff == 0) {
                // Winning this exchange gives sole use of the cell; losing it reloads pos. Relaxed
                // order is enough because seq carries the synchronisation.
                if (tail_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
                    c.value = v;
                    // The release pairs with TryPop's acquire, so value is complete before it can
                    // be read.
                    c.seq.store(pos + 1, std::memory_order_release);
                    return true;
                }
            } else if (diff < 0) {
                return false;
            } else {
                pos = tail_.load(std::memory_order_relaxed);
            }
        }
    }

    bool TryPop(T& out) noexcept {
        std::size_t pos = head_.load(std::memory_order_relaxed);
        for (;;) {
            Cell& c = cells_[pos & (N - 1)];
            std::size_t seq = c.seq.load(std::memory_order_acquire);
            // Also negative while a pusher has claimed the cell but not yet published it, so
            // TryPop may report empty at that moment.
            auto diff = static_cast<std::intptr_t>(seq) - static_cast<std::intptr_t>(pos + 1);
            if (diff == 0) {
                if (head_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
                    out = c.value;
                    // The number that the pusher one lap later expects: position 1 with N = 4
                    // leaves 5.
                    c.seq.store(pos + N, std::memory_order_release);
                    return true;
                }
            } else if (diff < 0) {
                return false;
            } else {
                pos = head_.load(std::memory_order_relaxed);
            }
        }
    }

private:
    struct Cell {
        std::atomic<std::size_t> seq;
        T value{};
    };
    std::array<Cell, N> cells_;
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace plat
