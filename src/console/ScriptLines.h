#pragma once
// Reads a script one line at a time with a bound on the line's length, so that a script that
// is not text (a file of NUL bytes, a device) fails with a clear error instead of growing one
// line until memory runs out.

#include <cstddef>
#include <iosfwd>
#include <string>

namespace zelk::console {

inline constexpr std::size_t maxScriptLineBytes = 64 * 1024;

enum class LineRead {
    Line,    // `line` holds the next line, without its newline
    End,     // the script ended
    TooLong, // the line is longer than the limit; `line` holds its start
    Failed,  // the stream could not be read (an I/O error)
};

// Reads the next line of `in` into `line` (whose storage is reused from one call to the next).
LineRead readScriptLine(std::istream& in, std::string& line,
                        std::size_t maxBytes = maxScriptLineBytes);

} // namespace zelk::console
