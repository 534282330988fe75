// The server's command line and settings file: a bad option or value is refused with a
// message naming it (main() turns it into exit code 2).

#include "server/config/ServerSettings.h"

#include "support/RunProcess.h"

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

using server::ServerSettingsError;

// Feeds argument lists to the settings parser and checks either the resulting values or the text
// of the error. `parse` lets a test write the arguments as a braced list. Files named by
// `--config` are written to a temporary folder that lives as long as the test. The parser is
// called in-process for values and messages, and the server binary is started only for what a
// process alone can show: its exit code and which stream it writes to.
server::ServerCommandLine parse(std::vector<std::string_view> args) {
    return server::parseServerCommandLine(args);
}

TEST(ServerSettings, OptionsOverTheFile) {
    testing::TempDir folder;
    const auto file = folder.write("server.toml", "[server]\nlisten = \"0.0.0.0:9000\"\n"
                                                  "database = \"dbname=zelk\"\nworkers = 3\n"
                                                  "[limits]\nmax_body_bytes = 4096\n");
    // The parser gets views, not strings: the temporary from `file.string()` lives until the end
    // of this full expression, which covers the call.
    const auto fromFile = parse({"--config", file.string()});
    EXPECT_EQ(fromFile.settings.host, "0.0.0.0");
    EXPECT_EQ(fromFile.settings.port, 9000);
    EXPECT_EQ(fromFile.settings.workers, 3u);
    EXPECT_EQ(fromFile.settings.limits.maxBodyBytes, 4096u);
    // The brackets keep the address's own colons apart from the one before the port, so "[::1]:81"
    // gives host "::1" and port 81.
    const auto over = parse({"--config", file.string(), "--listen", "[::1]:81", "--workers", "5",
                             "--database", "dbname=other"});
    EXPECT_EQ(over.settings.host, "::1");
    EXPECT_EQ(over.settings.port, 81);
    EXPECT_EQ(over.settings.workers, 5u);
    EXPECT_EQ(over.settings.database, "dbname=other");
    // Asking for help must work without a database, although a normal start without one is
    // refused.
    EXPECT_TRUE(parse({"--help"}).help);
}

TEST(ServerSettings, BadOptionsAndSettingsNameTheProblem) {
    testing::TempDir folder;
    struct Case {
        // Owning strings, because the `file(...)` paths in the table are temporaries that would be
        // gone before the loop reads them.
        std::vector<std::string> args;
        const char* says;
    };
    // Numbers the files s1.toml, s2.toml and so on. The whole table is built before the first
    // parse, so with one shared name every case would read the text written last.
    int files = 0;
    const auto file = [&](const std::string& text) {
        return folder.write("s" + std::to_string(++files) + ".toml", text).string();
    };
    // The bad listen and worker values come with a database, so that its absence can't be the
    // error reported; "h:1" is a good address, which leaves the missing database as its only
    // fault. The `--config` cases name no database either, yet expect the file's own error, so
    // that one has to be raised first.
    const std::vector<Case> cases = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--listen"}, "--listen needs a value"},
        {{"--listen", "8080", "--database", "x"}, "expected HOST:PORT"},
        {{"--listen", "h:99999", "--database", "x"}, "not 0 to 65535"},
        {{"--workers", "0", "--database", "x"}, "--workers: expected 1 to 1024"},
        {{"--workers", "two", "--database", "x"}, "expected a whole number"},
        {{"--listen", "h:1"}, "no database"},
        {{"--config", (folder / "missing.toml").string()}, "cannot read"},
        {{"--config", file("[server]\nworkers = \"many\"\n")}, "server.workers"},
        {{"--config", file("[server]\nlisten = 5\n")}, "server.listen: expected a string"},
        {{"--config", file("[limits]\nmax_body_bytes = 10\n")}, "limits.max_body_bytes"},
        {{"--config", file("[tls]\ncertificate = \"c.pem\"\n")}, "both a certificate"},
        {{"--config", file("[server]\nlisten = \"h:1\"\ncolour = 1\n")}, "server.colour"},
        {{"--config", file("[server\n")}, ".toml:1:"},
        {{"--config", file("[server]\npage_origins = [\"https://a.example\\r\\nX: y\"]\n")},
         "server.page_origins: 'https://a.example"},
        {{"--config", file("[server]\npage_origins = \"*\"\n")}, "expected a list of origins"},
    };
    for (const Case& c : cases) {
        // The index is the element's distance from the start of the vector, so the third row reads
        // "case 2". This works only while `c` is a reference into `cases`, not a copy.
        SCOPED_TRACE("case " + std::to_string(&c - &*std::begin(cases)));
        std::vector<std::string_view> args(c.args.begin(), c.args.end());
        try {
            server::parseServerCommandLine(args);
            // Reached only if nothing was thrown. It doesn't end the test, so the remaining cases
            // still run.
            ADD_FAILURE() << c.says << ": accepted";
        } catch (const ServerSettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos)
                << "expected '" << c.says << "' in: " << e.what();
        }
    }
}

TEST(ServerSettings, TheBinaryExitsWithTwoOnABadOption) {
    // "nowhere" has no port. The message must come out on the error stream, while the help below
    // goes to standard output with exit code 0.
    const auto result = testing::runProgram(ZELK_SERVER_BINARY, {"--listen", "nowhere"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("--listen"), std::string::npos) << result.err;
    const auto help = testing::runProgram(ZELK_SERVER_BINARY, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--database CONNINFO"), std::string::npos);
}

} // namespace
} // namespace zelk::testing
