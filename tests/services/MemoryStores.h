#pragma once
// In-memory preference stores for behaviour tests (the real stores have their own tests).

#include "platform/stores/MemoryPreferenceStores.h"

namespace zelk::testing {

using platform::MemoryEncryptedStore;
using platform::MemoryPlainStore;

} // namespace zelk::testing
