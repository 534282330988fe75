#pragma once
// Compiling and linking GLSL ES programs, with the driver's log in the error.

#include <string>

namespace zelk::window {

// 0 with `error` set when a stage does not compile or the program does not link.
unsigned compileProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

} // namespace zelk::window
