#pragma once
// Where a --script comes from: a file, or standard input for "-".

#include <fstream>
#include <iosfwd>
#include <stdexcept>
#include <string>

namespace zelk {

// The script file cannot be read; the message names it.
class ScriptOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ScriptSource {
public:
    // Throws ScriptOpenError.
    ScriptSource(const std::string& path, std::istream& standardInput);
    ScriptSource(const ScriptSource&) = delete;
    ScriptSource& operator=(const ScriptSource&) = delete;
    std::istream& stream() { return *stream_; }
    // The name in messages: the path, or "stdin".
    const std::string& name() const { return name_; }

private:
    std::ifstream file_;
    std::istream* stream_;
    std::string name_;
};

} // namespace zelk
