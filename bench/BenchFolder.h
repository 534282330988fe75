#pragma once
// A scratch folder for a benchmark's save database, removed afterwards. ZELK_BENCH_DIR chooses
// where it is made (a real disk rather than a RAM-backed temp folder, for store timings).

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace zelk::bench {

class BenchFolder {
public:
    explicit BenchFolder(const char* prefix = "zelk-bench") {
        const char* base = std::getenv("ZELK_BENCH_DIR");
        std::string pattern = ((base && *base ? std::filesystem::path(base)
                                              : std::filesystem::temp_directory_path()) /
                               (std::string(prefix) + "-XXXXXX"))
                                  .string();
        if (!mkdtemp(pattern.data())) {
            std::abort();
        }
        path_ = pattern;
    }
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace zelk::bench
