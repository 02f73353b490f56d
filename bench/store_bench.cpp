/*
 * Times repeated integer writes to a store in a throwaway folder, deleted afterwards.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/progress_store.hpp"

namespace {

// One committed SetInt: what saving a new best score costs, fsync included.
void BM_StoreWrite(benchmark::State& state) {
    std::string dir =
        (std::filesystem::temp_directory_path() / "tumblet-store-bench-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so dir then holds the real folder name.
    if (mkdtemp(dir.data()) == nullptr) {
        state.SkipWithError("can't make a temporary folder");
        return;
    }
    {
        // The inner scope destroys the store before its folder is removed.
        auto opened = core::SqliteStore::Open(dir);
        if (opened.store) {
            int value = 0;
            for (auto _ : state) opened.store->SetInt("best", ++value);
        } else {
            state.SkipWithError(opened.error.c_str());
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_StoreWrite);

}  // namespace
