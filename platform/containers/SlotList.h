#pragma once
// A list whose items know their place in it. Taking an item out empties its slot (none) at
// once, however long the list; the slots emptied are closed up later, all at once, at a moment
// the owner chooses (when a batch of removals ends, or before the list is next read by place),
// and the items left keep their order. Removing many items one after another thus takes time
// in proportion to them, where closing up after each took the list's length every time.
//
// The items are pointers to objects that keep their place in the member Place; an object in
// several lists has one such member per list. Empty slots at the end go at once, so a list
// taken apart from its end never holds any; elsewhere, whoever walks the slots before the
// owner closes them up meets the empty ones. Allocates only in Append (none when reserved).
#include <cstddef>
#include <vector>

namespace plat {

template <class T, std::size_t T::*Place>
class SlotList {
public:
    // Every slot in order, the empty ones (none) included.
    const std::vector<T*>& Slots() const { return slots_; }
    typename std::vector<T*>::const_iterator begin() const { return slots_.begin(); }
    typename std::vector<T*>::const_iterator end() const { return slots_.end(); }
    T* operator[](std::size_t i) const { return slots_[i]; }
    std::size_t SlotCount() const { return slots_.size(); }
    std::size_t Count() const { return slots_.size() - vacant_; }  // the filled slots
    bool Empty() const { return Count() == 0; }
    std::size_t Vacancies() const { return vacant_; }
    // The first filled slot; SlotCount() when there is none.
    std::size_t FirstFilled() const { return first_; }
    // The i-th filled slot's item (i below Count()): at once while no slot is empty, else by a
    // walk over the slots.
    T* Filled(std::size_t i) const {
        if (vacant_ == 0) return slots_[i];
        for (std::size_t at = first_;; ++at)
            if (slots_[at] && i-- == 0) return slots_[at];
    }

    void Reserve(std::size_t n) { slots_.reserve(n); }
    void Append(T* item) {
        item->*Place = slots_.size();
        slots_.push_back(item);
    }
    // Whether the item fills its slot here.
    bool Holds(const T* item) const {
        const std::size_t at = item->*Place;
        return at < slots_.size() && slots_[at] == item;
    }
    // Empties the item's slot; false, with nothing changed, when it is not in this list.
    bool Vacate(T* item) {
        if (!Holds(item)) return false;
        slots_[item->*Place] = nullptr;
        ++vacant_;
        while (!slots_.empty() && !slots_.back()) {
            slots_.pop_back();
            --vacant_;
        }
        while (first_ < slots_.size() && !slots_[first_]) ++first_;
        if (first_ > slots_.size()) first_ = slots_.size();
        return true;
    }
    // Drops the empty slots; every item that moves learns its new place.
    void CloseUp() {
        if (vacant_ == 0) return;
        std::size_t to = 0;
        while (slots_[to]) ++to;  // the first empty slot: the items before it stay where they are
        for (std::size_t from = to; from < slots_.size(); ++from)
            if (T* item = slots_[from]) {
                item->*Place = to;
                slots_[to++] = item;
            }
        slots_.resize(to);
        vacant_ = 0;
        first_ = 0;
    }
    // Takes the item out and closes up at once: time in proportion to the list.
    bool Remove(T* item) {
        if (!Vacate(item)) return false;
        CloseUp();
        return true;
    }
    void Clear() {
        slots_.clear();
        vacant_ = 0;
        first_ = 0;
    }

private:
    std::vector<T*> slots_;
    std::size_t vacant_ = 0;
    std::size_t first_ = 0;  // no slot before it is filled
};

}  // namespace plat
