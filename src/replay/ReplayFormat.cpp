/*
 * Turns a recorded run into a checksummed byte stream and back, checking counts and ranges on the
 * way in. Encoding gathers the prelude, saved values, actions, coded frame lengths and events in a
 * Writer and puts the CRC last. Decoding checks header and checksum first, then reads the prelude
 * and the rest through one Reader that moves forward only. Each write has its read at the same
 * place, so a change to one side alone shifts the fields after it. Problems leave as exceptions,
 * and the caller gets no half-read replay.
 */
#include "replay/ReplayFormat.h"

#include "engine/World.h"
#include "replay/Versions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>

namespace zelk::replay {

namespace {

constexpr std::array<std::uint8_t, 4> magic = {'Z', 'D', 'R', 'P'};

// Small magnitudes of either sign become small unsigned numbers, which take fewer varint bytes: 0,
// -1, 1, -2 become 0, 1, 2, 3. The right shift spreads the sign bit, so the XOR flips the doubled
// value only when v is negative.
std::uint64_t zigzag(std::int64_t v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
// Undoes zigzag: the lowest bit holds the sign. For 3 the shift leaves 1 and the mask is -1, so
// the XOR gives -2.
std::int64_t unzigzag(std::uint64_t v) {
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

class Writer {
public:
    void byte(std::uint8_t b) { out.push_back(b); }
    // Lowest byte first whatever the machine's own order, so 0x01020304 in 4 bytes goes out as 04
    // 03 02 01. Bits of v above the given width are dropped.
    void fixed(std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            byte(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    }
    // Seven bits to a byte, lowest first, with the top bit set on every byte but the last: 300
    // goes out as AC 02. Zero skips the loop and still writes one byte.
    void varint(std::uint64_t v) {
        while (v >= 0x80) {
            byte(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        byte(static_cast<std::uint8_t>(v));
    }
    void signedVarint(std::int64_t v) { varint(zigzag(v)); }
    void real(float f) {
        std::uint32_t bits;
        // Copies the bit pattern, so the number keeps its exact value; a rounded clock could make
        // the replayed run drift from the recorded one.
        std::memcpy(&bits, &f, sizeof bits);
        fixed(bits, 4);
    }
    void real64(double d) {
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        fixed(bits, 8);
    }
    std::vector<std::uint8_t> out;
};

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    // The other reads all come down to this one, so the end of the data is checked here alone.
    std::uint8_t byte() {
        if (at_ >= bytes_.size()) {
            throw ReplayError("the replay ends too early (truncated)");
        }
        return bytes_[at_++];
    }
    std::uint64_t fixed(int bytes) {
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            // Widened before the shift, because shifting a byte promoted to a 32-bit int by 32 or
            // more is undefined.
            v |= static_cast<std::uint64_t>(byte()) << (8 * i);
        }
        return v;
    }
    std::uint64_t varint() {
        std::uint64_t v = 0;
        // The shifts run from 0 to 63 in sevens, so ten bytes at most are taken; a tenth that
        // still announces another ends in the throw below.
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = byte();
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) {
                return v;
            }
        }
        throw ReplayError("a number in the replay is too long");
    }
    std::int64_t signedVarint() { return unzigzag(varint()); }
    // Holds a length to its limit before the caller sizes or loops over anything with it. A value
    // equal to the limit passes.
    std::uint64_t count(std::uint64_t limit, const char* what) {
        const std::uint64_t n = varint();
        if (n > limit) {
            throw ReplayError(std::string("the replay has too many ") + what + " (" +
                              std::to_string(n) + ", at most " + std::to_string(limit) + ")");
        }
        return n;
    }
    float real() {
        const auto bits = static_cast<std::uint32_t>(fixed(4));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    double real64() {
        const std::uint64_t bits = fixed(8);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    std::size_t remaining() const { return bytes_.size() - at_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// Signed varints carry 64 bits while these fields hold 32, so a larger value is refused rather
// than silently cut down by the cast.
std::int32_t toInt32(std::int64_t v, const char* what) {
    if (v < INT32_MIN || v > INT32_MAX) {
        throw ReplayError(std::string("the replay's ") + what + " is out of range");
    }
    return static_cast<std::int32_t>(v);
}

} // namespace

// The table holds the effect of each possible low byte, which turns eight bit steps into one
// lookup. Start value and final XOR are both all ones, so empty input gives 0, and the ASCII text
// 123456789 gives 0xCBF43926.
std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    // Built on the first call and kept; a static local is initialised once even when threads
    // arrive together.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const std::uint8_t b : bytes) {
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

namespace {

// readPrelude takes these fields back in the same order and widths. What a new format adds goes
// after them in encode and behind a format check in decodeReplay, as the built-in player mark
// does.
void writePrelude(Writer& w, const Replay& replay, std::uint32_t format) {
    for (const std::uint8_t b : magic) {
        w.byte(b);
    }
    w.byte(static_cast<std::uint8_t>(format));
    w.fixed(replay.simulationVersion, 4);
    w.fixed(replay.seed, 8);
    const StartClocks& clocks = replay.clocks;
    w.byte(clocks.startsAtLoad ? 1 : 0);
    w.real64(clocks.time);
    w.real64(clocks.unscaledTime);
    w.real64(clocks.fixedTime);
    w.signedVarint(clocks.frameCount);
    w.signedVarint(clocks.fixedStepCount);
    w.real(clocks.timeScale);

    const RunResult& r = replay.claimed;
    w.byte(r.finished ? 1 : 0);
    w.signedVarint(r.score);
    w.signedVarint(r.level);
    w.signedVarint(r.coins);
    w.signedVarint(r.gameMillis);
}

// Both encodeReplay overloads end here. The tokens must count in unit microseconds and expand to
// exactly frameCount lengths; a mismatch would show only on decoding.
std::vector<std::uint8_t> encode(const Replay& replay, std::size_t frameCount, std::uint32_t unit,
                                 std::span<const std::uint8_t> tokens) {
    Writer w;
    const std::vector<std::uint8_t> coded = codeTokens(tokens);
    // Only an estimate to save regrowth; the vector still grows when touches or names need more.
    w.out.reserve(96 + coded.size() + replay.events.size() * 3);
    writePrelude(w, replay, formatVersion);
    w.byte(replay.builtInPlayer ? 1 : 0);

    // Keys without a value are left out of the file, so the number of entries comes first and each
    // entry names its index.
    std::uint8_t present = 0;
    for (const SavedValue& v : replay.saved) {
        present += v.present ? 1 : 0;
    }
    w.byte(present);
    for (std::size_t k = 0; k < replay.saved.size(); ++k) {
        if (replay.saved[k].present) {
            w.byte(static_cast<std::uint8_t>(k));
            // Constant, since absent keys are skipped; decodeReplay refuses any other value here.
            w.byte(1);
            w.signedVarint(replay.saved[k].value);
        }
    }

    w.byte(static_cast<std::uint8_t>(replay.actions.size()));
    for (const std::string& action : replay.actions) {
        w.byte(static_cast<std::uint8_t>(action.size()));
        for (const char c : action) {
            w.byte(static_cast<std::uint8_t>(c));
        }
    }

    w.varint(frameCount);
    w.varint(unit);
    // Both sizes are needed: the coded size says how many bytes to take from the file, and the
    // token size is handed to decodeTokens with them.
    w.varint(tokens.size());
    w.varint(coded.size());
    w.out.insert(w.out.end(), coded.begin(), coded.end());

    w.varint(replay.events.size());
    std::uint32_t lastFrame = 0;
    for (const ReplayEvent& event : replay.events) {
        // Events on frames 5, 5 and 9 are written as 5, 0 and 4. They have to be in frame order:
        // the subtraction is unsigned, so a step back wraps to a huge number and the reader finds
        // the event past the last frame.
        w.varint(event.frame - lastFrame);
        lastFrame = event.frame;
        w.byte(event.kind);
        if (event.kind == ReplayEvent::Press || event.kind == ReplayEvent::Release) {
            w.varint(event.step);
        } else if (event.kind == ReplayEvent::Click) {
            w.byte(static_cast<std::uint8_t>(event.index));
        } else if (event.kind == ReplayEvent::Touches) {
            w.byte(event.count);
            for (std::size_t t = 0; t < event.count; ++t) {
                // The event's index is where its touches start in the shared list. The file holds
                // them inline instead, and decodeReplay works the index out again.
                const engine::Touch& touch = replay.touches[event.index + t];
                w.byte(static_cast<std::uint8_t>(touch.id));
                w.real(touch.x);
                w.real(touch.y);
                w.real(touch.dx);
                w.real(touch.dy);
            }
        }
    }
    // Computed before fixed appends anything, so the checksum covers every byte but its own four.
    w.fixed(crc32(w.out), 4);
    // A member of a local is not moved on return by itself; without std::move the whole buffer
    // would be copied.
    return std::move(w.out);
}

// The format version of `bytes`, after checking the magic and, for a format this game knows,
// the checksum. Throws for anything else.
std::uint32_t checkedFormat(std::span<const std::uint8_t> bytes) {
    // Nine bytes are the least that can hold magic, format and checksum, and the callers' split of
    // the last four relies on this. The size is tested first so that std::equal cannot run past
    // the end.
    if (bytes.size() < magic.size() + 1 + 4 ||
        !std::equal(magic.begin(), magic.end(), bytes.begin())) {
        throw ReplayError("not a replay file (no replay header)");
    }
    const std::uint32_t format = bytes[magic.size()];
    // Looked up before the checksum is tested, so an unknown format is reported as that and not as
    // damage. Its prelude is not read, and the summary in the error gets nothing but the format
    // number.
    if (!findVersion(formatVersions, format)) {
        ReplaySummary summary;
        summary.formatVersion = format;
        throw ReplayVersionError(
            "the replay is in format " + describeVersion(formatVersions, format) +
                "; this game reads format " + describeVersion(formatVersions, formatVersion),
            summary);
    }
    Reader tail(bytes.last(4));
    if (crc32(bytes.first(bytes.size() - 4)) != tail.fixed(4)) {
        throw ReplayError("the replay is damaged (its checksum does not match)");
    }
    return format;
}

// Leaves r at the first byte after the prelude, where decodeReplay goes on. The clocks are handed
// out unjudged; decodeReplay passes them to checkStartClocks once the versions fit.
ReplaySummary readPrelude(Reader& r, StartClocks& clocks) {
    ReplaySummary summary;
    // The magic was compared in checkedFormat and is only stepped over.
    r.fixed(static_cast<int>(magic.size()));
    summary.formatVersion = r.byte();
    summary.simulationVersion = static_cast<std::uint32_t>(r.fixed(4));
    summary.seed = r.fixed(8);
    const std::uint8_t clockFlags = r.byte();
    if (clockFlags > 1) {
        throw ReplayError("the replay's start flags are unknown");
    }
    clocks.startsAtLoad = clockFlags == 1;
    clocks.time = r.real64();
    clocks.unscaledTime = r.real64();
    clocks.fixedTime = r.real64();
    clocks.frameCount = r.signedVarint();
    clocks.fixedStepCount = r.signedVarint();
    clocks.timeScale = r.real();

    RunResult& claimed = summary.claimed;
    const std::uint8_t flags = r.byte();
    if (flags > 1) {
        throw ReplayError("the replay's flags are unknown");
    }
    claimed.finished = flags == 1;
    claimed.score = toInt32(r.signedVarint(), "score");
    claimed.level = toInt32(r.signedVarint(), "level");
    claimed.coins = toInt32(r.signedVarint(), "coin count");
    // Stays in 64 bits, and its bounds wait for decodeReplay, which has to add up the frame
    // lengths first.
    claimed.gameMillis = r.signedVarint();
    return summary;
}

// NaN and the infinities fail the first test, so the later clock comparisons and the subtraction
// work on ordinary numbers.
bool clockWithinReach(double seconds) {
    return std::isfinite(seconds) && seconds >= 0 && seconds <= maxStartClockSeconds;
}

// The clocks a scene of a real launch can start from: none past maxStartClockSeconds (where
// adding a fixed step would stop moving the clock), the fixed-step clock at most a step or so
// behind game time (the frame loop takes every whole step), the time scale the game sets
// (full speed down to the menus' near-stop).
void checkStartClocks(const StartClocks& clocks) {
    constexpr std::int64_t maxCount = std::int64_t{1} << 45;
    // With game time at 10 s, a fixed-step time of 9.98 s passes, 8.5 s fails for lagging more
    // than a second and 10.02 s for being ahead. The time scale is tested by negated comparisons
    // because NaN makes both of them false and so is refused too.
    if (!clockWithinReach(clocks.time) || !clockWithinReach(clocks.unscaledTime) ||
        !clockWithinReach(clocks.fixedTime) || clocks.fixedTime > clocks.time ||
        clocks.time - clocks.fixedTime > 1.0 || clocks.frameCount < 0 ||
        clocks.frameCount > maxCount || clocks.fixedStepCount < 0 ||
        clocks.fixedStepCount > maxCount || !(clocks.timeScale >= 0) || !(clocks.timeScale <= 1)) {
        throw ReplayError("the replay's start clocks are impossible (game time " +
                          std::to_string(clocks.time) + " s, fixed-step time " +
                          std::to_string(clocks.fixedTime) + " s, time scale " +
                          std::to_string(clocks.timeScale) + ")");
    }
}

// Tokens (FrameLengths.h) whose lengths count in `unit` microseconds, into `frames` lengths.
void expandTokens(Reader& tokens, std::size_t frames, std::uint32_t unit,
                  std::vector<std::uint32_t>& lengths) {
    // Callers pass an empty vector: its size counts the frames done, and repeats look back into
    // it.
    lengths.reserve(frames);
    std::int64_t last = 0; // in units
    std::uint64_t total = 0;
    while (lengths.size() < frames) {
        const std::uint64_t token = tokens.varint();
        // A set lowest bit marks a repeat; the next three bits hold the period less one and the
        // rest the count. Token 83 gives period 2 and count 5, so lengths 16, 17 go on as 16, 17,
        // 16, 17, 16.
        if (token & 1) {
            const std::size_t period = ((token >> 1) & 7) + 1;
            const std::uint64_t count = token >> 4;
            // The period may not reach back before the first length, nor the count go past the
            // frames still due. A zero count would use up a token without adding a frame.
            if (period > lengths.size() || count == 0 || count > frames - lengths.size()) {
                throw ReplayError("the replay's frame lengths do not add up to its frame count");
            }
            for (std::uint64_t n = 0; n < count; ++n) {
                // Indexed from the growing end each round, so a count longer than the period reads
                // lengths this same token has added.
                const std::uint32_t again = lengths[lengths.size() - period];
                lengths.push_back(again);
                total += again;
            }
            // The next change token builds on the repeat's final length, turned back from
            // microseconds into units. The division is exact, as every length so far is a multiple
            // of unit.
            last = lengths.back() / unit;
        } else {
            // A change token: 12 means three units longer than the last length, 6 means two
            // shorter. The first one counts from 0 and so states the length itself.
            last += unzigzag(token >> 1);
            // Compared in units: with the limit rounded down to whole units, the product below
            // stays within the engine's maximum.
            if (last < 0 || last > engine::World::maxFrameMicros / unit) {
                throw ReplayError("a frame length of " + std::to_string(last * unit) +
                                  " microseconds is outside the engine's bounds (0 to " +
                                  std::to_string(engine::World::maxFrameMicros) + ")");
            }
            const auto micros = static_cast<std::uint32_t>(last) * unit;
            lengths.push_back(micros);
            total += micros;
        }
        // Tested once per token, so a list that runs over time stops without expanding the tokens
        // left.
        if (total > maxRecordedMicros) {
            throw ReplayError("the replay's frames last longer than any recording (" +
                              std::to_string(maxRecordedMicros / 3'600'000'000ull) + " hours)");
        }
    }
    // The loop ends as soon as the frames are full, so leftover bytes are tokens the frame count
    // does not cover.
    if (tokens.remaining() != 0) {
        throw ReplayError("the replay's frame lengths do not add up to its frame count");
    }
}

void readFrameLengths(Reader& r, std::uint32_t format, std::size_t frames,
                      std::vector<std::uint32_t>& lengths) {
    std::uint32_t unit = 1;
    if (format >= 4) {
        const std::uint64_t read = r.varint();
        // Zero is refused because expandTokens divides by the step.
        if (read == 0 || read > static_cast<std::uint64_t>(engine::World::maxFrameMicros)) {
            throw ReplayError("the replay's frame-length step (" + std::to_string(read) +
                              " microseconds) is outside the engine's bounds");
        }
        unit = static_cast<std::uint32_t>(read);
    }
    // A token takes ten bytes at most and yields at least one frame, so 100 frames allow 1010
    // bytes, ten of them slack. This also bounds the output asked of decodeTokens.
    const std::size_t tokenBytes = r.count(10 * frames + 10, "frame-length bytes");
    // The coded bytes cannot outnumber those left in the file, which keeps the vector below no
    // larger than the input.
    const std::size_t codedBytes = r.count(r.remaining(), "coded frame-length bytes");
    std::vector<std::uint8_t> coded(codedBytes);
    for (std::uint8_t& b : coded) {
        b = r.byte();
    }
    std::vector<std::uint8_t> tokenStream;
    if (!decodeTokens(coded, tokenBytes, tokenStream)) {
        throw ReplayError("the replay's frame lengths are damaged");
    }
    Reader tokens(tokenStream);
    expandTokens(tokens, frames, unit, lengths);
}

// The lengths as tokens in their largest common step (a window's are whole quarter
// milliseconds), so that each change is a small number.
std::vector<std::uint8_t> encodeWithLengths(const Replay& replay,
                                            std::span<const std::uint32_t> lengths) {
    // The gcd of 0 and x is x, so starting from 0 lets the first length set the step. Lengths
    // 16000, 16250 and 16500 give 250 and are stored as 64, 65 and 66, each change being 1.
    std::uint32_t unit = 0;
    for (const std::uint32_t micros : lengths) {
        unit = std::gcd(unit, micros);
    }
    // No frames, or only frames of length 0, leave 0 here, which the loop below would divide by
    // and readFrameLengths would refuse.
    unit = std::max<std::uint32_t>(unit, 1);
    FrameLengthTokens tokens;
    for (const std::uint32_t micros : lengths) {
        tokens.append(micros / unit);
    }
    return encode(replay, lengths.size(), unit, tokens.finished());
}

} // namespace

std::vector<std::uint8_t> encodeReplay(const Replay& replay) {
    return encodeWithLengths(replay, replay.frameMicros);
}

std::vector<std::uint8_t> encodeReplay(const Replay& replay, const FrameLengthTokens& frames) {
    const std::vector<std::uint8_t> tokens = frames.finished();
    // With no common step above 1, the tokens already count in what the file needs and go in as
    // they are.
    if (frames.commonStep() <= 1) {
        return encode(replay, frames.frames(), 1, tokens);
    }
    // Coded again in their common step: the recorder keeps microseconds, not knowing it.
    std::vector<std::uint32_t> lengths;
    Reader reader(tokens);
    expandTokens(reader, frames.frames(), 1, lengths);
    return encodeWithLengths(replay, lengths);
}

// Accepts formats decodeReplay will not play, as long as checkedFormat knows them. The clocks are
// read because they lie before the claimed result, then dropped.
ReplaySummary readReplaySummary(std::span<const std::uint8_t> bytes) {
    checkedFormat(bytes);
    Reader r(bytes.first(bytes.size() - 4));
    StartClocks clocks;
    return readPrelude(r, clocks);
}

// Reads in encode's order, with the format deciding which fields are there. The checks here are
// what playFrame relies on when it indexes actions and touches.
Replay decodeReplay(std::span<const std::uint8_t> bytes) {
    const std::uint32_t format = checkedFormat(bytes);
    // The checksum is left out, so that remaining counts content alone and the test for bytes
    // after the events works.
    Reader r(bytes.first(bytes.size() - 4));
    Replay replay;
    const ReplaySummary summary = readPrelude(r, replay.clocks);
    // Tested after the prelude, so the error can carry the seed and claimed result too.
    if (format < oldestPlayedFormat || format > formatVersion) {
        throw ReplayVersionError(
            "the replay is in format " + describeVersion(formatVersions, format) +
                "; this game reads formats " + describeVersion(formatVersions, oldestPlayedFormat) +
                " to " + describeVersion(formatVersions, formatVersion),
            summary);
    }
    // The file holds inputs and frame lengths, not the states they led to, so another simulation
    // could turn them into a different run.
    if (summary.simulationVersion != simulationVersion) {
        throw ReplayVersionError(
            "the replay was recorded by simulation " +
                describeVersion(simulationVersions, summary.simulationVersion) +
                "; this game plays simulation " +
                describeVersion(simulationVersions, simulationVersion),
            summary);
    }
    replay.simulationVersion = summary.simulationVersion;
    replay.seed = summary.seed;
    replay.claimed = summary.claimed;
    checkStartClocks(replay.clocks);
    // Older formats lack this byte; reading it regardless would swallow the count of saved values.
    if (format >= 5) {
        const std::uint8_t marks = r.byte();
        if (marks > 1) {
            throw ReplayError("the replay's marks are unknown");
        }
        replay.builtInPlayer = marks == 1;
    }

    const std::uint8_t present = r.byte();
    for (std::uint8_t n = 0; n < present; ++n) {
        const std::uint8_t key = r.byte();
        // The range test comes first and guards the index. A repeated key is refused because its
        // second value would replace the first.
        if (key >= replay.saved.size() || replay.saved[key].present) {
            throw ReplayError("the replay's saved values name an unknown or repeated key");
        }
        if (r.byte() != 1) {
            throw ReplayError("the replay's saved values are malformed");
        }
        replay.saved[key] = {true, toInt32(r.signedVarint(), "saved value")};
    }

    const std::uint8_t actionCount = r.byte();
    replay.actions.reserve(actionCount);
    for (std::uint8_t n = 0; n < actionCount; ++n) {
        std::string action(r.byte(), '\0');
        for (char& c : action) {
            c = static_cast<char>(r.byte());
        }
        replay.actions.push_back(std::move(action));
    }

    // Bounds both parts that follow: the frame lengths must reach this count exactly, and each
    // event must lie below it.
    const std::size_t frames = r.count(maxFrames, "frames");
    readFrameLengths(r, format, frames, replay.frameMicros);

    const std::size_t events = r.count(maxEvents, "events");
    // An event takes two bytes at least, frame change and kind, so a claimed 8,000,000 events with
    // 100 bytes left reserve just 50 places.
    replay.events.reserve(std::min(events, r.remaining() / 2));
    std::uint64_t frame = 0;
    for (std::size_t n = 0; n < events; ++n) {
        frame += r.varint();
        // Tested on the 64-bit sum, before it is narrowed for the event.
        if (frame >= frames) {
            throw ReplayError("an event comes after the replay's last frame");
        }
        ReplayEvent event;
        event.frame = static_cast<std::uint32_t>(frame);
        const std::uint8_t kind = r.byte();
        // Tested while still a plain byte. Touches is taken as the highest kind, so adding one
        // after it means moving this bound.
        if (kind > ReplayEvent::Touches) {
            throw ReplayError("an event of an unknown kind (" + std::to_string(kind) + ")");
        }
        event.kind = static_cast<ReplayEvent::Kind>(kind);
        if (event.kind == ReplayEvent::Press || event.kind == ReplayEvent::Release) {
            // Before format 3 the file holds no step, and the event keeps its initial one.
            if (format >= 3) {
                const std::uint64_t step = r.varint();
                if (step > maxStepsPerFrame) {
                    throw ReplayError("a press or release is placed before fixed step " +
                                      std::to_string(step) + " of its frame (at most " +
                                      std::to_string(maxStepsPerFrame) + ")");
                }
                event.step = static_cast<std::uint32_t>(step);
            }
        } else if (event.kind == ReplayEvent::Click) {
            event.index = r.byte();
            if (event.index >= replay.actions.size()) {
                throw ReplayError("a click names an action the replay does not list");
            }
        } else if (event.kind == ReplayEvent::Touches) {
            event.count = r.byte();
            // Input::maxTouches limits a single frame's touches; the unqualified maxTouches below
            // limits those of the whole replay.
            if (event.count == 0 || event.count > engine::Input::maxTouches) {
                throw ReplayError("a frame's touches are out of bounds");
            }
            if (replay.touches.size() + event.count > maxTouches) {
                throw ReplayError("the replay has too many touches");
            }
            event.index = static_cast<std::uint32_t>(replay.touches.size());
            for (std::uint8_t t = 0; t < event.count; ++t) {
                engine::Touch touch;
                touch.id = r.byte();
                touch.x = r.real();
                touch.y = r.real();
                touch.dx = r.real();
                touch.dy = r.real();
                // The floats come from raw bits, so NaN and infinity can turn up here.
                if (!std::isfinite(touch.x) || !std::isfinite(touch.y) ||
                    !std::isfinite(touch.dx) || !std::isfinite(touch.dy)) {
                    throw ReplayError("a touch is not at a finite place");
                }
                replay.touches.push_back(touch);
            }
        }
        replay.events.push_back(event);
    }
    if (r.remaining() != 0) {
        throw ReplayError("the replay has bytes after its events");
    }

    // Signed, to compare with the claimed time. The limit below is one millisecond above the whole
    // ones because the division drops the remainder: frames totalling 16,666 microseconds admit a
    // claim of up to 17 ms.
    std::int64_t totalMicros = 0;
    for (const std::uint32_t micros : replay.frameMicros) {
        totalMicros += micros;
    }
    // Game time never runs faster than real time (the time scale is at most 1).
    if (replay.claimed.gameMillis < 0 || replay.claimed.gameMillis > totalMicros / 1000 + 1) {
        throw ReplayError("the run claims " + std::to_string(replay.claimed.gameMillis) +
                          " ms of play, longer than its frames (" +
                          std::to_string(totalMicros / 1000) + " ms)");
    }
    return replay;
}

} // namespace zelk::replay
