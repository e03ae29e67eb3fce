// Tables built entry by entry: construction on first use only, destruction of
// the built entries in a plain array's order, and storage left unwritten.
#include "engine/graphics/lazy_array.h"
#include "host/sys/memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <new>
#include <vector>

namespace {

std::vector<int>* g_log = nullptr;  // constructions as +(id+1), destructions as -(id+1)

struct Logged {
    Logged() : id(next++) {
        if (g_log) g_log->push_back(id + 1);
    }
    ~Logged() {
        if (g_log) g_log->push_back(-(id + 1));
    }
    static int next;
    int id;
    int value = 5;
};
int Logged::next = 0;

TEST(LazyArray, BuildsEachEntryOnceOnFirstUseAndDestroysOnlyThoseLastToFirst) {
    std::vector<int> log;
    g_log = &log;
    Logged::next = 0;
    {
        LazyArray<Logged, 8> table;
        EXPECT_TRUE(log.empty());
        table[6].value = 9;
        const auto& view = table;
        EXPECT_EQ(view[2].value, 5);  // a read builds too
        EXPECT_EQ(table[6].value, 9);
        EXPECT_EQ(&table[6], &view[6]);
        EXPECT_TRUE(table.Built(2));
        EXPECT_FALSE(table.Built(3));
        EXPECT_EQ(log, (std::vector<int>{1, 2}));  // entry 6 built first, then entry 2

        int visited = 0;
        table.ForEachBuilt([&visited](Logged& e) { visited += e.value; });
        EXPECT_EQ(visited, 14);
        EXPECT_EQ(log.size(), 2u);
        log.clear();
    }
    EXPECT_EQ(log, (std::vector<int>{-1, -2}));  // entry 6, then entry 2
    g_log = nullptr;
}

TEST(LazyArray, RangeForVisitsEveryEntryInOrder) {
    Logged::next = 0;
    LazyArray<Logged, 5> table;
    table[3].value = 1;
    std::vector<int> values;
    for (const Logged& e : table) values.push_back(e.value);
    EXPECT_EQ(values, (std::vector<int>{5, 5, 5, 1, 5}));
    for (int i = 0; i < table.size(); ++i) EXPECT_TRUE(table.Built(i));
}

struct Page {
    unsigned char bytes[4096];
    Page() {
        for (unsigned char& b : bytes) b = 1;
    }
};

using host::sys::ResidentPages;

TEST(LazyArray, StorageOfEntriesNeverUsedStaysUnwritten) {
    using Table = LazyArray<Page, 64>;
    const size_t bytes = (sizeof(Table) + 8191) / 4096 * 4096;
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    // Value-initialised, as an owner's members may be: only the page holding
    // the table's record of what is built gets written.
    Table* table = new (memory) Table();
    EXPECT_EQ(ResidentPages(table, sizeof(Table)), 1);
    // An entry a page long straddles two pages.
    (*table)[40].bytes[0] = 2;
    EXPECT_EQ(ResidentPages(table, sizeof(Table)), 3);
    table->~Table();
    munmap(memory, bytes);
}

}  // namespace
