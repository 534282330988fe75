/*
 * Checks the command line parser without starting the game: one test reads accepted options back
 * from the parsed result, the other feeds it faulty arguments and looks for the message of the
 * UsageError. Both pass the arguments without a program name in front.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>
#include <vector>

namespace zelk::testing {
namespace {

AppOptions parse(std::vector<std::string_view> args) {
    return parseCommandLine(args);
}

// Covers both ways to give a value, "--seed N" and "--seed=N", and both ends of the seed's range:
// 18446744073709551615 is the largest 64-bit number.
TEST(CommandLine, ReadsEveryOption) {
    const AppOptions options =
        parse({"--headless", "--script", "run.txt", "--seed", "18446744073709551615",
               "--data-dir=saves", "--config", "other.toml", "--autoplay", "--offline"});
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.script, "run.txt");
    EXPECT_EQ(options.seed, 18446744073709551615ull);
    EXPECT_EQ(options.dataDir, std::filesystem::path("saves"));
    EXPECT_EQ(options.config, std::filesystem::path("other.toml"));
    EXPECT_TRUE(options.autoplay);
    EXPECT_TRUE(options.offline);
    EXPECT_FALSE(options.seconds);

    const AppOptions run = parse({"--headless", "--autoplay", "--seconds", "300", "--seed=0"});
    EXPECT_EQ(run.seconds, 300.0);
    EXPECT_EQ(run.seed, 0u);
    // A lone "-" is taken as the value of --script although it begins like an option.
    EXPECT_EQ(parse({"--script", "-"}).script, "-");

    const AppOptions none = parse({});
    EXPECT_FALSE(none.headless || none.script || none.seed || none.autoplay || none.help);
    EXPECT_TRUE(parse({"-h"}).help);
    EXPECT_TRUE(parse({"--version"}).version);
}

TEST(CommandLine, RejectsBadInputNamingTheOption) {
    // Each case pairs arguments with a fragment of the message they must cause. The seed
    // 18446744073709551616 is one past the largest, so it must be refused and not wrap round to 0.
    const std::vector<std::pair<std::vector<std::string_view>, std::string>> cases = {
        {{"--seed", "abc"},
         "--seed: expected a whole number from 0 to 18446744073709551615, "
         "got 'abc'"},
        {{"--seed", "-1"}, "got '-1'"},
        {{"--seed", "18446744073709551616"}, "got '18446744073709551616'"},
        {{"--seed", "12x"}, "got '12x'"},
        {{"--seed="}, "got ''"},
        {{"--seed"}, "--seed needs a value"},
        {{"--script"}, "--script needs a value"},
        {{"--script", ""}, "--script needs a file name"},
        {{"--seconds", "-5"}, "--seconds: expected a number of seconds"},
        {{"--seconds", "nan"}, "got 'nan'"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--window"}, "unknown option '--window'"},
        {{"-x"}, "unknown option '-x'"},
        {{"play"}, "unexpected argument 'play'"},
        {{"--script", "a.txt", "--seconds", "5"}, "--seconds sets the length of the built-in run"},
        {{"--online", "ftp://scores"}, "--online: expected an address such as http://"},
        {{"--online", "http://h:1", "--offline"}, "--online and --offline contradict"},
    };
    for (const auto& [args, message] : cases) {
        try {
            parse(args);
            // Reached when nothing was thrown. It records the failure without leaving the loop, so
            // the remaining cases still run.
            ADD_FAILURE() << "accepted: " << message;
        } catch (const UsageError& error) {
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
        }
    }
}

} // namespace
} // namespace zelk::testing
