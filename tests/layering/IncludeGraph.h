/*
 * Reads the quoted and angled #include lines of a source tree into a map from file path to
 * includes, then checks that map against rules the caller supplies. The map is filled either by
 * scanning a folder on disk or by adding made-up files by hand, and the checks only read it, so
 * they can run in any order. Two checks return one message per offending include, or per file
 * without a layer; the third follows quoted includes from file to file to find circles. An empty
 * result means nothing was found to object to, which is also what an empty tree gives.
 */
#pragma once
// The #include lines of a source tree, and the checks the layering test runs on them. Paths are
// relative to the tree's root (src/), as the includes are written.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zelk::testing {

struct LayerRule {
    // Relative to the root, without a trailing slash: the match expects the slash to come right
    // after this text.
    std::string folder;
    std::vector<std::string> mayInclude; // folders, or single headers (ending in ".h")
};

struct HeaderRule {
    std::string prefix; // of the name between < and >
    // Must not be empty: the fault message takes the last one off to write it after "and".
    std::vector<std::string> folders;
};

inline std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

class IncludeGraph {
public:
    struct Include {
        int line;
        std::string name;
    };
    struct File {
        std::vector<Include> quoted; // #include "..."
        std::vector<Include> angled; // #include <...>
    };

    // Works on the text alone, line by line, without preprocessing, so an include inside an
    // inactive #if block counts too.
    static IncludeGraph read(const std::filesystem::path& root) {
        IncludeGraph graph;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) {
                continue;
            }
            File file;
            std::ifstream in(entry.path());
            std::string text;
            for (int line = 1; std::getline(in, text); ++line) {
                const auto start = text.find_first_not_of(" \t");
                if (start == std::string::npos || text.compare(start, 8, "#include") != 0) {
                    continue;
                }
                // The first delimiter decides the kind. For `#include "a.h"` the open quote is at
                // 9 and the close one at 13, so the name is the 3 characters from 10.
                const auto open = text.find_first_of("\"<", start + 8);
                if (open == std::string::npos) {
                    continue;
                }
                const auto close = text.find(text[open] == '"' ? '"' : '>', open + 1);
                if (close == std::string::npos) {
                    continue;
                }
                Include include{line, text.substr(open + 1, close - open - 1)};
                (text[open] == '"' ? file.quoted : file.angled).push_back(std::move(include));
            }
            // The key has forward slashes on every platform, so it can be compared with the names
            // as the includes write them.
            graph.files_[entry.path().lexically_relative(root).generic_string()] = std::move(file);
        }
        return graph;
    }

    // A path added twice keeps only the later lists.
    void add(std::string path, std::vector<Include> quoted, std::vector<Include> angled) {
        files_[std::move(path)] = File{std::move(quoted), std::move(angled)};
    }
    const std::map<std::string, File>& files() const { return files_; }

    // Every quoted include that its file's layer does not allow, and every file whose folder
    // has no layer.
    std::vector<std::string> layerFaults(const std::vector<LayerRule>& layers) const {
        std::vector<std::string> faults;
        for (const auto& [path, file] : files_) {
            const LayerRule* rule = ruleOf(path, layers);
            if (!rule) {
                faults.push_back(path + ": its folder has no layer in the layering test's table");
                continue;
            }
            for (const Include& include : file.quoted) {
                // Compares addresses, which works because both lookups return pointers into the
                // same `layers`. A nested folder with its own rule is another layer: a file of
                // "frontend/sdl" needs an entry even for "frontend/FrameDriver.h".
                if (ruleOf(include.name, layers) == rule) {
                    continue; // its own layer
                }
                const bool allowed = std::any_of(
                    rule->mayInclude.begin(), rule->mayInclude.end(),
                    [&](const std::string& entry) { return within(include.name, entry); });
                if (!allowed) {
                    faults.push_back(path + ":" + std::to_string(include.line) + " includes \"" +
                                     include.name + "\": " + rule->folder + " may include only " +
                                     listed(rule->mayInclude, "itself"));
                }
            }
        }
        return faults;
    }

    // Every include of an outside library's header from a folder its rule does not name.
    std::vector<std::string> outsideHeaderFaults(const std::vector<HeaderRule>& rules) const {
        std::vector<std::string> faults;
        for (const auto& [path, file] : files_) {
            for (const Include& include : file.angled) {
                for (const HeaderRule& rule : rules) {
                    // A plain prefix of the name, not a whole folder: "SDL" covers both <SDL.h>
                    // and <SDL2/SDL.h>.
                    if (!include.name.starts_with(rule.prefix)) {
                        continue;
                    }
                    const bool allowed = std::any_of(
                        rule.folders.begin(), rule.folders.end(),
                        [&](const std::string& folder) { return within(path, folder); });
                    if (!allowed) {
                        std::vector<std::string> folders = rule.folders;
                        const std::string last = folders.back();
                        folders.pop_back();
                        faults.push_back(path + ":" + std::to_string(include.line) + " includes <" +
                                         include.name + ">: only " + listed(folders, last) +
                                         " may include " + rule.prefix + " headers");
                    }
                }
            }
        }
        return faults;
    }

    // Each circle of files that include each other, as "a -> b -> a", once.
    std::vector<std::string> circles() const {
        // A file not met yet reads as 0, the value operator[] creates.
        std::vector<std::string> found;
        std::map<std::string, int> state; // 1: on the path being followed, 2: done
        std::vector<std::string> path;
        const std::function<void(const std::string&)> visit = [&](const std::string& name) {
            state[name] = 1;
            path.push_back(name);
            for (const Include& include : files_.at(name).quoted) {
                // Names outside the map have no includes to follow, and at() would throw on them.
                if (!files_.contains(include.name)) {
                    continue;
                }
                // The include leads back to a file still being followed, so the circle is the part
                // of `path` from that file on, closed by its name again. A file that includes
                // itself gives "a -> a".
                if (state[include.name] == 1) {
                    std::string circle;
                    const auto start = std::find(path.begin(), path.end(), include.name);
                    for (auto it = start; it != path.end(); ++it) {
                        circle += *it + " -> ";
                    }
                    found.push_back(circle + include.name);
                } else if (state[include.name] == 0) {
                    visit(include.name);
                }
            }
            path.pop_back();
            // Done files are not entered again, which keeps shared headers from being walked once
            // per includer.
            state[name] = 2;
        };
        for (const auto& entry : files_) {
            if (state[entry.first] == 0) {
                visit(entry.first);
            }
        }
        return found;
    }

private:
    // `path` is `entry` or inside the folder `entry`.
    static bool within(const std::string& path, const std::string& entry) {
        // The slash test keeps "frontend/sdl" from matching "frontend/sdlx/A.h".
        return path == entry ||
               (path.starts_with(entry) && path.size() > entry.size() && path[entry.size()] == '/');
    }

    // The longest rule whose folder holds `path`; null when none does.
    static const LayerRule* ruleOf(const std::string& path, const std::vector<LayerRule>& layers) {
        const LayerRule* best = nullptr;
        for (const LayerRule& rule : layers) {
            // Length decides, not the order of the table: "frontend/sdl/Window.h" gets the rule of
            // "frontend/sdl" even though "frontend" holds it too.
            if (within(path, rule.folder) && (!best || rule.folder.size() > best->folder.size())) {
                best = &rule;
            }
        }
        return best;
    }

    // "a, b and last"
    static std::string listed(const std::vector<std::string>& items, const std::string& last) {
        std::string text;
        for (const std::string& item : items) {
            text += item + ", ";
        }
        if (!text.empty()) {
            // Cuts the trailing ", ": {compat, config} with "itself" becomes "compat, config and
            // itself". With no items the result is just `last`.
            text.erase(text.size() - 2);
            text += " and ";
        }
        return text + last;
    }

    // Sorted by path, so faults come out in the same order on each run, whatever order the disk
    // lists files in, and a circle starts from the same file.
    std::map<std::string, File> files_;
};

} // namespace zelk::testing
