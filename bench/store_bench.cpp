// Save latency: each SetInt commits (WAL, synchronous=FULL), so this is mostly the disk's sync
// time. Counters give the median and worst single write. Initialise is the once-per-launch key
// derivation. Set ZELK_BENCH_DIR to measure on another disk than the temp folder's.

#include "BenchFolder.h"
#include "engine/Log.h"
#include "game/run/PreferenceKeys.h"
#include "platform/stores/SaveDatabase.h"
#include "platform/stores/SodiumEncryptedStore.h"
#include "platform/stores/SqlitePlainStore.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using zelk::bench::BenchFolder;

struct Saves {
    explicit Saves(const std::filesystem::path& folder)
        : db(folder, log), plain(db), encrypted(db) {}
    engine::Log log;
    zelk::platform::SaveDatabase db;
    zelk::platform::SqlitePlainStore plain;
    zelk::platform::SodiumEncryptedStore encrypted;
};

// Times each call of `write` on its own and reports the median and the worst.
template <typename Write> void timeEachWrite(benchmark::State& state, Write write) {
    std::vector<double> micros;
    std::int32_t value = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        write(++value);
        const auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["worst_us"] = micros.back();
}

void PlainSetInt(benchmark::State& state) {
    BenchFolder folder;
    Saves saves(folder.path());
    timeEachWrite(state, [&](std::int32_t v) { saves.plain.SetInt(zelk::keys::RewardingCoin, v); });
}

void EncryptedSetInt(benchmark::State& state) {
    BenchFolder folder;
    Saves saves(folder.path());
    saves.encrypted.Initialise("Benchwordx", "benchsalt123");
    timeEachWrite(state,
                  [&](std::int32_t v) { saves.encrypted.SetInt(zelk::keys::CoinCountPP, v); });
}

void EncryptedGetInt(benchmark::State& state) {
    BenchFolder folder;
    Saves saves(folder.path());
    saves.encrypted.Initialise("Benchwordx", "benchsalt123");
    saves.encrypted.SetInt(zelk::keys::CoinCountPP, 5);
    for (auto _ : state) {
        benchmark::DoNotOptimize(saves.encrypted.GetInt(zelk::keys::CoinCountPP));
    }
}

void InitialiseDerivesKeys(benchmark::State& state) {
    BenchFolder folder;
    Saves saves(folder.path());
    int round = 0;
    for (auto _ : state) {
        // Alternate the salt so every call derives.
        saves.encrypted.Initialise("Benchwordx", (++round % 2) ? "benchsalt123" : "benchsalt456");
    }
}

void OpenSaveDatabase(benchmark::State& state) {
    BenchFolder folder;
    { Saves first(folder.path()); }
    for (auto _ : state) {
        Saves saves(folder.path());
        benchmark::DoNotOptimize(saves.db.isOpen());
    }
}

} // namespace

BENCHMARK(PlainSetInt)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(EncryptedSetInt)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(EncryptedGetInt)->Unit(benchmark::kMicrosecond);
BENCHMARK(InitialiseDerivesKeys)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenSaveDatabase)->Iterations(200)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
