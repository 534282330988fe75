/*
 * Checks the state hash on two levels. The hasher alone is compared with known FNV-1a values and
 * with inputs that could easily be confused. The console's "dump hash" command is then run on a
 * small world, where equal states must give equal hashes and a change must show in its own part
 * and in the total. Objects that exist only for presentation must leave the hash alone.
 */
#include "console/dumps/StateHash.h"

#include "console/ConsoleWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace zelk::testing {
namespace {

using nlohmann::json;

TEST(StateHasher, IsFnv1a64OverLittleEndianBytes) {
    dumps::StateHasher empty;
    // With nothing added, the value is the FNV-1a 64-bit offset basis, printed as hex digits
    // without a prefix.
    EXPECT_EQ(empty.hex(), "cbf29ce484222325");
    dumps::StateHasher a;
    a.addByte('a');
    EXPECT_EQ(a.value(), 0xaf63dc4c8601ec8cull);
    dumps::StateHasher foobar;
    for (char c : std::string_view("foobar")) {
        foobar.addByte(static_cast<std::uint8_t>(c));
    }
    EXPECT_EQ(foobar.value(), 0x85944171f73967e8ull);

    dumps::StateHasher word, bytes;
    // Little-endian order feeds the lowest byte, 08, first, so the word must match the bytes 8
    // down to 1 whatever the machine's own byte order.
    word.addU64(0x0102030405060708ull);
    for (std::uint8_t b : {8, 7, 6, 5, 4, 3, 2, 1}) {
        bytes.addByte(b);
    }
    EXPECT_EQ(word.value(), bytes.value());
}

TEST(StateHasher, TellsApartWhatPlainConcatenationWouldNot) {
    dumps::StateHasher ab_c, a_bc, zero, minusZero;
    ab_c.addText("ab");
    ab_c.addText("c");
    a_bc.addText("a");
    a_bc.addText("bc");
    // Fed as bare characters, both would be "abc"; the hash must also depend on where one text
    // ends and the next begins.
    EXPECT_NE(ab_c.value(), a_bc.value());
    zero.addFloat(0.0f);
    minusZero.addFloat(-0.0f);
    // The two zeros compare equal as floats and differ only in the sign bit, so the hash has to
    // work on the bits.
    EXPECT_NE(zero.value(), minusZero.value());
}

// One small world driven by the console, for comparing hashes.
struct HashedRun : testing::ConsoleWorld {
    HashedRun() : ConsoleWorld(3) {
        load([](engine::World& w) {
            w.createObject("A").setPosition({1, 2, 3});
            engine::GameObject& b = w.createObject("B");
            b.setTag("Coin");
            b.setPosition({4, 5, 6});
        });
    }
    // Runs the script and returns the hash dump that follows it. A script that isn't empty must
    // end in a newline, or its last line would run into "dump hash". State carries over between
    // calls, so hash("") hashes the world as it stands without advancing a frame.
    json hash(const std::string& script) {
        std::istringstream in(script + "dump hash\n");
        std::ostringstream err;
        EXPECT_EQ(console.run(in, "hash.txt", err), 0) << err.str();
        std::string last, line;
        // Earlier commands may print too; the hash is the last line because its command comes
        // last.
        while (std::getline(out, line)) {
            last = line;
        }
        // Reading to the end leaves the stream in a failed state; without this reset, the
        // console's output in the next call would be lost.
        out.clear();
        return json::parse(last);
    }
};

TEST(DumpHash, SameStateSameHashAndEachChangeShowsInItsPart) {
    const std::string script = "frames 10\npref set plain FPS30 1\npref set secure HighScore 9\n";
    HashedRun first, second;
    const json base = first.hash(script);
    EXPECT_EQ(base, second.hash(script));
    EXPECT_EQ(base["hash"].get<std::string>().size(), 16u);

    struct Change {
        const char* part;
        std::function<void(HashedRun&)> apply;
    };
    const Change changes[] = {
        {"time", [](HashedRun& r) { r.world.time().timeScale = 0.5f; }},
        {"objects",
         [](HashedRun& r) {
             r.object("A").setPosition({1, 2, 3.0001f});
         }},
        {"objects", [](HashedRun& r) { r.object("B").setTag("DeathZone"); }},
        {"objects", [](HashedRun& r) { r.object("B").setActive(false); }},
        {"prefs", [](HashedRun& r) { r.plain.SetInt("FPS30", 0); }},
        {"prefs", [](HashedRun& r) { r.secure.SetInt("CoinCountPP", 0); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.part);
        HashedRun run;
        // Brings a fresh world to the base state; the result is dropped. This also means that
        // taking a hash must not itself alter the state, or the unchanged parts would differ
        // below.
        run.hash(script);
        change.apply(run);
        const json changed = run.hash("");
        EXPECT_NE(changed["hash"], base["hash"]);
        for (const auto& [part, value] : base["parts"].items()) {
            EXPECT_EQ(value != changed["parts"][part], part == change.part) << part;
        }
    }
}

TEST(DumpHash, WhatIsDrawnOrHeardOnlyStaysOutOfTheHash) {
    HashedRun plain, drawn;
    const json base = plain.hash("frames 2\n");
    // A readout, and a mark under a hashed object, made and moved: no game state.
    engine::GameObject& readout = drawn.world.createObject("Readout");
    readout.presentationOnly = true;
    engine::GameObject& mark = drawn.world.createObject("Mark", &drawn.object("B"));
    // The flag is set on the mark alone, so leaving this child out of the hash depends on its
    // parent's flag.
    engine::GameObject& markChild = drawn.world.createObject("MarkPart", &mark);
    mark.presentationOnly = true;
    readout.setPosition({7, 8, 9});
    markChild.setPosition({1, 1, 1});
    EXPECT_EQ(drawn.hash("frames 2\n"), base);
    // The same objects as game objects do change it.
    mark.presentationOnly = false;
    EXPECT_NE(drawn.hash(""), base);
}

TEST(DumpHash, RegisteredPartsAreFoldedIn) {
    HashedRun run;
    int energy = 10;
    // The callback captures energy by reference, so each dump sees its current value.
    run.console.addHashPart("player", [&] { return json{{"energy", energy}}; });
    const json before = run.hash("");
    energy = 11;
    const json after = run.hash("");
    EXPECT_NE(before["parts"]["player"], after["parts"]["player"]);
    EXPECT_NE(before["hash"], after["hash"]);
    EXPECT_EQ(before["parts"]["objects"], after["parts"]["objects"]);
}

} // namespace
} // namespace zelk::testing
