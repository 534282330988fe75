#pragma once
// The skin the cube wears, as the plain store says: the first of skins 2 to 5 whose equip key
// holds exactly 1, else skin 1 (its own key is not read: it is the fallback).

namespace zelk {

class PlainPreferenceStore;

// 1 to 5.
int equippedSkin(PlainPreferenceStore& store);

} // namespace zelk
