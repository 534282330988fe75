#pragma once
// In-memory stand-ins for the two preference stores, for console tests that need no disk.

#include "platform/stores/MemoryPreferenceStores.h"

namespace zelk::test {

using platform::MemoryEncryptedStore;
using platform::MemoryPlainStore;

} // namespace zelk::test
