/*
 * Ties a uniquely named directory to the lifetime of one object: the constructor creates it and
 * the destructor deletes the whole tree. A failed creation ends the process, so callers need not
 * check path().
 */
#pragma once
// A scratch folder for a benchmark's save database, removed afterwards. ZELK_BENCH_DIR chooses
// where it is made (a real disk rather than a RAM-backed temp folder, for store timings).

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace zelk::bench {

class BenchFolder {
public:
    explicit BenchFolder(const char* prefix = "zelk-bench") {
        const char* base = std::getenv("ZELK_BENCH_DIR");
        std::filesystem::path parent;
        if (base && *base) {
            parent = base;
        } else {
            std::error_code ec;
            parent = std::filesystem::temp_directory_path(ec);
            if (ec) {
                fail("the temp folder (TMPDIR)", ec.message());
            }
        }
        // mkdtemp overwrites the six X characters in place, so the string must be writable and
        // afterwards holds the real name.
        std::string pattern = (parent / (std::string(prefix) + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) {
            // Saved first, because building the parent string could change errno.
            const int error = errno;
            fail(parent.string(), std::strerror(error));
        }
        path_ = pattern;
    }
    ~BenchFolder() {
        // The error_code overload reports a failed removal without throwing, which would terminate
        // the program from a destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the same folder while the other object still uses it.
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    [[noreturn]] static void fail(const std::string& parent, const std::string& reason) {
        std::fprintf(stderr,
                     "zelk_bench: cannot make a scratch folder in '%s': %s (ZELK_BENCH_DIR names "
                     "the folder to use: an existing, writable one)\n",
                     parent.c_str(), reason.c_str());
        std::exit(1);
    }

    std::filesystem::path path_;
};

} // namespace zelk::bench
