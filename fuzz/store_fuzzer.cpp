// The save: the input becomes progress.db, and perhaps its -wal beside it, and is opened with
// the real store. Whatever the bytes, the game must get a usable save, and a write made after
// the open must read back after the game reopens it.
//
// Input: one flag byte (bit 0: a -wal follows), with a -wal two bytes of the database's length
// (little-endian, capped at what is there), then the database's bytes and the -wal's.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "core/progress_store.hpp"
#include "fuzz/scratch_dir.hpp"

namespace {

void Write(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

[[noreturn]] void Fault(const std::string& what) {
    std::cerr << "store fuzzer: " << what << "\n";
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzzing::ScratchDir scratch;
    if (size == 0) return 0;
    scratch.Clear();
    const std::string dir = scratch.path();
    bool wal = data[0] & 1;
    const uint8_t* rest = data + 1;
    size_t left = size - 1;
    size_t dbSize = left;
    if (wal) {
        if (left < 2) return 0;
        dbSize = static_cast<size_t>(rest[0]) | (static_cast<size_t>(rest[1]) << 8);
        rest += 2;
        left -= 2;
        if (dbSize > left) dbSize = left;
    }
    Write(scratch / "progress.db", rest, dbSize);
    if (wal) Write(scratch / "progress.db-wal", rest + dbSize, left - dbSize);

    {
        auto opened = core::SqliteStore::Open(dir, std::chrono::milliseconds(0));
        if (!opened.store) Fault("the save did not open: " + opened.error);
        core::SqliteStore& store = *opened.store;
        // Reads of whatever survived must not fail either.
        for (const auto& [key, value] : store.All()) {
            store.HasKey(key);
            store.GetInt(key);
            store.GetString(key);
        }
        store.SetErrorSink([](const std::string& e) { Fault("a clean write failed: " + e); });
        store.SetInt("FuzzCheckInt", 271828);
        store.SetString("FuzzCheckText", "still here");
    }
    auto reopened = core::SqliteStore::Open(dir, std::chrono::milliseconds(0));
    if (!reopened.store) Fault("the save did not reopen: " + reopened.error);
    if (!reopened.warnings.empty()) Fault("the reopened save was damaged: " + reopened.warnings[0]);
    if (reopened.store->GetInt("FuzzCheckInt") != 271828 ||
        reopened.store->GetString("FuzzCheckText") != "still here")
        Fault("a write made after the open did not read back after reopening");
    return 0;
}
