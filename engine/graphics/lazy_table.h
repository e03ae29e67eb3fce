// A fixed table whose storage is made on its first write. Until then every
// entry reads as the blank entry, so the many sprites that never key or cycle
// cells carry a pointer where their tables would be: the game object keeps
// some two thousand sprites, nearly all of them plain.
#pragma once
#include <cstring>
#include <memory>

// Blank::Make() gives the entry a table reads as before anything is written.
template <class T, int N, class Blank>
class LazyTable {
public:
    LazyTable() = default;
    LazyTable(const LazyTable& other) { *this = other; }
    LazyTable& operator=(const LazyTable& other) {
        if (this == &other) return *this;
        if (!other.rows_)
            rows_.reset();
        else if (rows_)
            *rows_ = *other.rows_;
        else
            rows_ = std::make_unique<Rows>(*other.rows_);
        return *this;
    }

    static constexpr int size() { return N; }
    bool Made() const { return rows_ != nullptr; }

    const T& operator[](int i) const { return rows_ ? rows_->entries[i] : BlankEntry(); }

    // The entry to change; makes the storage when there is none yet.
    T& Edit(int i) {
        if (!rows_) rows_ = std::make_unique<Rows>();
        return rows_->entries[i];
    }

    // Stores an entry; a blank one into a table never written costs nothing.
    void Set(int i, const T& value) {
        if (!rows_ && std::memcmp(&value, &BlankEntry(), sizeof(T)) == 0) return;
        Edit(i) = value;
    }

    // Every entry back to blank.
    void Clear() { rows_.reset(); }

private:
    struct Rows {
        Rows() {
            for (T& e : entries) e = BlankEntry();
        }
        T entries[N];
    };

    static const T& BlankEntry() {
        static const T blank = Blank::Make();
        return blank;
    }

    std::unique_ptr<Rows> rows_;
};
