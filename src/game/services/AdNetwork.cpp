/*
 * Gives each ad result a fixed lower-case word; a value outside the enum also reads as "failed".
 */
#include "game/services/AdNetwork.h"

namespace zelk {

std::string_view showResultName(ShowResult result) {
    switch (result) {
    case ShowResult::Finished:
        return "finished";
    case ShowResult::Skipped:
        return "skipped";
    case ShowResult::Failed:
        return "failed";
    }
    return "failed";
}

} // namespace zelk
