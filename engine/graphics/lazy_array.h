// A fixed table of objects, each built on its first use. Until then its bytes
// are never written, so the part of a large table that a game never reaches
// costs no memory in the game object's static storage: of 4,096 image textures
// or 200 widgets a page uses a few dozen. An entry reads, once built, exactly as
// an entry of a plain array would; only its constructor runs later.
#pragma once
#include <cstddef>
#include <new>

#include "host/sys/types.h"

template <class T, int N>
class LazyArray {
public:
    // User-provided, so that value-initialising an owner leaves the storage alone.
    LazyArray() {}
    // Built entries go last to first, as a plain array's would.
    ~LazyArray() {
        for (int i = N - 1; i >= 0; --i)
            if (Built(i)) Entry(i)->~T();
    }
    LazyArray(const LazyArray&) = delete;
    LazyArray& operator=(const LazyArray&) = delete;

    static constexpr int size() { return N; }
    bool Built(int i) const { return (built_[i / 64] >> (i % 64)) & 1; }

    // Building on a read is still building: the entry's first state is its
    // constructed one, whoever looks first.
    T& operator[](int i) { return *Build(i); }
    const T& operator[](int i) const { return *Build(i); }

    // Visits the entries built so far, first to last: for loops whose work on a
    // freshly constructed entry would change nothing.
    template <class F>
    void ForEachBuilt(F&& visit) {
        for (int i = 0; i < N; ++i)
            if (Built(i)) visit(*Entry(i));
    }

    // Range-for visits every entry, building those not built yet.
    template <class Table, class Ref>
    class Iterator {
    public:
        Iterator(Table* table, int i) : table_(table), i_(i) {}
        Ref operator*() const { return (*table_)[i_]; }
        Iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return i_ == other.i_; }
        bool operator!=(const Iterator& other) const { return i_ != other.i_; }

    private:
        Table* table_;
        int i_;
    };
    Iterator<LazyArray, T&> begin() { return {this, 0}; }
    Iterator<LazyArray, T&> end() { return {this, N}; }
    Iterator<const LazyArray, const T&> begin() const { return {this, 0}; }
    Iterator<const LazyArray, const T&> end() const { return {this, N}; }

private:
    T* Entry(int i) const { return std::launder(reinterpret_cast<T*>(storage_ + sizeof(T) * size_t(i))); }
    T* Build(int i) const {
        if (!Built(i)) {
            new (storage_ + sizeof(T) * size_t(i)) T();
            built_[i / 64] |= u64(1) << (i % 64);
        }
        return Entry(i);
    }

    mutable u64 built_[(N + 63) / 64] = {};
    alignas(T) mutable unsigned char storage_[sizeof(T) * size_t(N)];
};
