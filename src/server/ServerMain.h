#pragma once
// zelk-drift-server from its command line to its exit code: settings, the database and its
// migrations, the verifiers, then serving until SIGINT or SIGTERM.

#include <ostream>
#include <span>
#include <string_view>

namespace zelk::server {

int runServer(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

} // namespace zelk::server
