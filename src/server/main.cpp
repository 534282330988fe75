/*
 * Passes the arguments after the program name to runServer; its result becomes the exit code.
 */
#include "server/ServerMain.h"

#include <iostream>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    return zelk::server::runServer(args, std::cout, std::cerr);
}
