// `cmake --install` of this build into a fresh prefix: the files a desktop expects are there and
// valid, and the installed game runs from anywhere on the settings installed beside it, with
// no path of the source tree inside it.

#include "support/ShellCommand.h"
#include "support/TempDir.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace {

using zelk::testing::quoted;
using Result = zelk::testing::ShellResult;

Result run(const std::string& command) {
    return zelk::testing::runShell(command);
}

class Installed : public ::testing::Test {
protected:
    void SetUp() override {
        // Stripped without being asked, as a package is: the debug information of a dev
        // build names the sources, the program itself must not.
        const Result r = run(quoted(ZELK_CMAKE) + " --install " + quoted(ZELK_BUILD_DIR) +
                             " --prefix " + quoted(prefix.string()));
        ASSERT_EQ(r.status, 0) << r.output;
    }
    Result game(const std::string& arguments) {
        // Started from another folder: nothing is found through the working directory.
        return run("cd / && " + quoted((prefix / "bin/zelk-drift").string()) + " " + arguments);
    }

    zelk::testing::TempDir dir;
    std::filesystem::path prefix = dir / "prefix";
};

} // namespace

TEST_F(Installed, TheDesktopEntryIconsAndAppStreamRecordAreThereAndValid) {
#ifndef ZELK_HAS_WINDOW
    GTEST_SKIP() << "a build without the window installs no desktop entry, icon or record";
#endif
    const std::string id = "com.zelkdrift.game";
    const auto desktop = prefix / "share/applications" / (id + ".desktop");
    const auto metainfo = prefix / "share/metainfo" / (id + ".metainfo.xml");
    ASSERT_TRUE(std::filesystem::is_regular_file(prefix / "share/zelk-drift/zelk-drift.toml"));
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const std::string edge = std::to_string(size);
        EXPECT_TRUE(std::filesystem::is_regular_file(prefix / "share/icons/hicolor" /
                                                     (edge + "x" + edge) / "apps" / (id + ".png")))
            << size;
    }
    // The validators come with scripts/install-deps.sh.
    const Result entry = run("desktop-file-validate " + quoted(desktop.string()));
    EXPECT_EQ(entry.status, 0) << entry.output;
    const Result record =
        run("appstreamcli validate --no-net --pedantic " + quoted(metainfo.string()));
    EXPECT_EQ(record.status, 0) << record.output;
}

TEST_F(Installed, TheGameRunsOnTheSettingsBesideItAndCarriesNoSourcePath) {
    const std::string script = dir.write("run.txt", "frames 60\ndump time\n").string();
    std::filesystem::create_directories(dir / "data");
    const std::string arguments = "--headless --offline --seed 1 --data-dir " +
                                  quoted((dir / "data").string()) + " --script " + quoted(script);
    const Result played = game(arguments);
    ASSERT_EQ(played.status, 0) << played.output;
    EXPECT_NE(played.output.find("\"frame\":60"), std::string::npos) << played.output;

#if !defined(__SANITIZE_ADDRESS__)
    // (A sanitizer build keeps its sources' paths for its reports; it is never installed.)
    const std::string program = zelk::testing::readFile(prefix / "bin/zelk-drift");
    EXPECT_EQ(program.find(ZELK_SOURCE_DIR), std::string::npos);
    EXPECT_EQ(program.find(ZELK_BUILD_DIR), std::string::npos);
#endif

    // Without the installed settings it says where it looked.
    if (std::filesystem::exists("/etc/zelk-drift/zelk-drift.toml")) {
        GTEST_SKIP() << "this machine has /etc/zelk-drift/zelk-drift.toml, which would be used";
    }
    std::filesystem::rename(prefix / "share/zelk-drift", prefix / "share/zelk-drift.moved");
    const Result lost = game(arguments);
    EXPECT_EQ(lost.status, 2) << lost.output;
    EXPECT_NE(lost.output.find((prefix / "share/zelk-drift/zelk-drift.toml").string()),
              std::string::npos)
        << lost.output;
    // Settings named with --config are all it needs, wherever the default ones are.
    const Result named =
        game("--config " + quoted((prefix / "share/zelk-drift.moved/zelk-drift.toml").string()) +
             " " + arguments);
    EXPECT_EQ(named.status, 0) << named.output;
}

TEST_F(Installed, BothProgramsStrippedTheirManualPagesAndTheLicence) {
    for (const char* program : {"zelk-drift", "zelk-drift-server"}) {
        const auto path = prefix / "bin" / program;
#ifdef ZELK_HAS_ONLINE
        ASSERT_TRUE(std::filesystem::is_regular_file(path)) << program;
#else
        if (std::string_view(program) == "zelk-drift-server") {
            continue; // a build without the online parts has no server
        }
#endif
        const Result sections = run("readelf -S " + quoted(path.string()));
        ASSERT_EQ(sections.status, 0) << sections.output;
        EXPECT_EQ(sections.output.find(".symtab"), std::string::npos)
            << program << " is not stripped";
        const auto page = prefix / "share/man/man6" / (std::string(program) + ".6");
        ASSERT_TRUE(std::filesystem::is_regular_file(page)) << page;
        // The page formats without a warning.
        const Result formatted = run("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l " +
                                     quoted(page.string()) + " 2>&1 >/dev/null");
        EXPECT_EQ(formatted.output, "") << page;
    }
    EXPECT_NE(
        zelk::testing::readFile(prefix / "share/doc/zelk-drift/copyright").find("MIT License"),
        std::string::npos);
}

// Builds the .deb of this build folder and, as root, installs, launches and removes it.
TEST(DebPackage, InstallsRunsAndRemovesCleanly) {
#if defined(__SANITIZE_ADDRESS__) || !defined(ZELK_HAS_WINDOW) || !defined(ZELK_HAS_ONLINE)
    GTEST_SKIP() << "only a full build without the sanitizers is packaged";
#endif
    const zelk::testing::TempDir dir;
    const Result r = run(quoted(std::string(ZELK_SOURCE_DIR) + "/tests/install/deb-package.sh") +
                         " " + quoted(ZELK_BUILD_DIR) + " " + quoted(dir.path().string()));
    if (r.status == 77) {
        GTEST_SKIP() << r.output;
    }
    EXPECT_EQ(r.status, 0) << r.output;
}
