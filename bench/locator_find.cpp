// Cost of ResourceLocator::Find for a name that lies in the last of six archives of
// 5,000 entries each, on the headless host (real files in a temporary folder).
// Goal: under 5 us per lookup within a frame, median of many. Also shown: the first
// lookup after the once-per-frame recheck, which looks at the folder and archives.
#include "engine/resources/resource_locator.h"
#include "host/sys/backend.h"
#include "tests/support/game_folder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

int main() {
    host::UseHeadless();
    constexpr int kEntries = 5000;
    const char* archives[] = {"srp_6.pac", "srp_5.pac", "srp_4.pac", "srp_3.pac", "srp_2.pac", "srp.pac"};
    testsupport::GameFolder game;
    for (int a = 0; a < 6; ++a) {
        std::vector<testsupport::PacItem> items;
        items.reserve(kEntries);
        for (int i = 0; i < kEntries; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "a%d_entry%05d", a, i);
            items.push_back({name, "x"});
        }
        if (a == 5) items.back().name = "wanted_script";
        if (!game.WritePac(archives[a], items)) {
            std::fprintf(stderr, "could not write %s\n", archives[a]);
            return 1;
        }
    }

    // Cached folder listings and archive indexes are trusted only once the folder and
    // archives have been still for a few seconds, as an installed game's are; wait for
    // that before measuring.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));

    ResourceLocator locator;
    ResourceRef ref;
    if (!locator.Find("wanted_script", RES_SCRIPT, 0, &ref) || ref.candidate != 7) {
        std::fprintf(stderr, "lookup failed\n");
        return 1;
    }
    constexpr int kBatches = 101;
    constexpr int kPerBatch = 200;
    std::vector<double> perLookupUs;
    for (int b = 0; b < kBatches; ++b) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kPerBatch; ++i) locator.Find("WANTED_script", RES_SCRIPT, 0, &ref);
        auto end = std::chrono::steady_clock::now();
        perLookupUs.push_back(std::chrono::duration<double, std::micro>(end - start).count() / kPerBatch);
    }
    std::sort(perLookupUs.begin(), perLookupUs.end());
    const double median = perLookupUs[perLookupUs.size() / 2];

    std::vector<double> afterRecheckUs;
    for (int i = 0; i < kBatches * 10; ++i) {
        locator.RecheckFiles();
        auto start = std::chrono::steady_clock::now();
        locator.Find("WANTED_script", RES_SCRIPT, 0, &ref);
        auto end = std::chrono::steady_clock::now();
        afterRecheckUs.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::sort(afterRecheckUs.begin(), afterRecheckUs.end());

    std::printf(
        "ResourceLocator::Find, last of 6 archives x %d entries: median %.2f us per lookup "
        "(best batch %.2f us, goal < 5 us) %s\n",
        kEntries, median, perLookupUs.front(), median < 5.0 ? "OK" : "SLOW");
    std::printf("first lookup after the per-frame recheck: median %.2f us\n",
                afterRecheckUs[afterRecheckUs.size() / 2]);
    return 0;
}
