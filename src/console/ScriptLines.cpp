/*
 * Takes bytes straight from the stream's buffer until a newline, the end or the limit, and turns
 * each outcome into a LineRead.
 */
#include "console/ScriptLines.h"

#include <istream>
#include <streambuf>

namespace zelk::console {

LineRead readScriptLine(std::istream& in, std::string& line, std::size_t maxBytes) {
    line.clear();
    // With `true` the sentry leaves leading whitespace unread, so blank lines still come back and
    // can be counted.
    std::istream::sentry ready(in, true);
    if (!ready) {
        return in.bad() ? LineRead::Failed : LineRead::End;
    }
    std::streambuf* buffer = in.rdbuf();
    using Traits = std::char_traits<char>;
    bool any = false;
    try {
        while (true) {
            const Traits::int_type next = buffer->sbumpc();
            if (Traits::eq_int_type(next, Traits::eof())) {
                in.setstate(std::ios::eofbit);
                return any ? LineRead::Line : LineRead::End; // a last line may have no newline
            }
            any = true;
            const char c = Traits::to_char_type(next);
            if (c == '\n') {
                return LineRead::Line;
            }
            // Tested after the newline check, so a line of exactly maxBytes passes; the byte over
            // the limit is already consumed.
            if (line.size() == maxBytes) {
                return LineRead::TooLong;
            }
            line.push_back(c);
        }
    } catch (...) {
        // A stream buffer reports a read error by throwing (a file stream's does).
        in.setstate(std::ios::badbit);
        return LineRead::Failed;
    }
}

} // namespace zelk::console
