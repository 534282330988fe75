/*
 * Drives the skin shop through its buttons and checks what the player sees against what is stored.
 * A skin has an unlock key, which says it is owned, and an equip key, which says it is worn;
 * buying sets the first and leaves the second alone. The tests cover prices and the balance, the
 * bonuses and labels that follow the worn skin, the look of skins that cost too much, and the two
 * tabs. They also check that loading the scene settles on one worn skin and writes no more equip
 * keys than it has to.
 */
#include "game/menus/SkinAffordability.h"
#include "game/menus/SkinTable.h"
#include "menus/MenuFixture.h"

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

using testing::MenuFixture;

// Loads the scene with the tutorial done and then puts the coins straight on the player. They do
// not pass through the encrypted store, so a balance found there later was written by the shop.
struct ShopFixture : MenuFixture {
    explicit ShopFixture(std::int32_t coins = 0) {
        plain.values["TutieDone"] = 1;
        load();
        player().CoinCount = coins;
    }
    // Counts the equip keys that hold exactly 1. After any equip the answer should be 1: the new
    // skin's key is set and the previous one's is cleared.
    int equipKeysHolding1() {
        int n = 0;
        for (const char* k :
             {"BasicZelkEQ1", "BasicZelkEQ2", "BasicZelkEQ3", "BasicZelkEQ4", "BasicZelkEQ5"}) {
            n += stored(k) == 1;
        }
        return n;
    }
};

TEST(ShopTest, FreshShopOffersEverySkinForSale) {
    ShopFixture f(120);
    ASSERT_TRUE(f.click("OpenTotalThemeMastah"));
    LevelManager& lm = f.lm();
    EXPECT_EQ(lm.themesCoinCountText->text, "120");
    // These three arrays leave out skin 1, which is not for sale, so index i stands for skin i +
    // 2. EQButtText and EQSign do include it and use the skin number less one.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(f.shown(lm.CoinAmtGO[i]));
        EXPECT_TRUE(f.shown(lm.UnlockButt[i]));
        EXPECT_FALSE(f.shown(lm.EQButt[i]));
    }
    EXPECT_TRUE(f.click("EQBasicZelk1"));
    EXPECT_FALSE(f.click("EQBasicZelk2")) << "an unowned skin cannot be equipped";
    ASSERT_TRUE(f.click("CloseTotalThemeMastah"));
    EXPECT_FALSE(f.shown(lm.TotalThemesMastah));
}

TEST(ShopTest, BuyingAt499And500Coins) {
    {
        ShopFixture f(499);
        f.click("OpenTotalThemeMastah");
        ASSERT_TRUE(f.click("UnlockBasicZelk2"));
        EXPECT_TRUE(f.shown(f.lm().notEnoughCoinsYo));
        EXPECT_EQ(f.player().CoinCount, 499);
        EXPECT_FALSE(f.plain.HasKey("BasicZelk2"));
        // A refused purchase must not save the balance, not even unchanged. The key is absent
        // because the fixture sets the coins on the player alone.
        EXPECT_FALSE(f.encrypted.HasKey("CoinCountPP"));
        EXPECT_TRUE(f.shown(f.lm().UnlockButt[0]));
        ASSERT_TRUE(f.click("CloseNotEnoughCoinsYo"));
        EXPECT_FALSE(f.shown(f.lm().notEnoughCoinsYo));
    }
    ShopFixture f(500);
    f.click("OpenTotalThemeMastah");
    ASSERT_TRUE(f.click("UnlockBasicZelk2"));
    EXPECT_FALSE(f.shown(f.lm().notEnoughCoinsYo));
    EXPECT_EQ(f.player().CoinCount, 0);
    EXPECT_EQ(f.encrypted.values.at("CoinCountPP"), 0);
    EXPECT_EQ(f.stored("BasicZelk2"), 1);
    EXPECT_EQ(f.player().CoinText->text, "0");
    EXPECT_EQ(f.lm().themesCoinCountText->text, "0");
    EXPECT_FALSE(f.shown(f.lm().CoinAmtGO[0]));
    EXPECT_FALSE(f.shown(f.lm().UnlockButt[0]));
    EXPECT_TRUE(f.shown(f.lm().EQButt[0]));
    // Skin 2 is at index 1 here but at index 0 in EQButt just above.
    EXPECT_EQ(f.lm().EQButtText[1]->text, "EQUIP"); // bought, not equipped
    EXPECT_EQ(f.stored("BasicZelkEQ2"), 0);
}

TEST(ShopTest, PricesOfTheOtherSkins) {
    const struct {
        const char* action;
        const char* key;
        std::int32_t price;
    } skins[] = {{"UnlockBasicZelk3", "BasicZelk3", 1000},
                 {"UnlockBasicZelk4", "BasicZelk4", 2000},
                 {"UnlockBasicZelk5", "BasicZelk5", 4000}};
    for (const auto& skin : skins) {
        // The 7 spare coins show that exactly the price is taken; a purchase that simply emptied
        // the balance would pass with the bare price.
        ShopFixture f(skin.price + 7);
        f.click("OpenTotalThemeMastah");
        ASSERT_TRUE(f.click(skin.action));
        EXPECT_EQ(f.player().CoinCount, 7) << skin.key;
        EXPECT_EQ(f.stored(skin.key), 1) << skin.key;
    }
}

TEST(ShopTest, EachPriceTagShowsWhatTheSkinCosts) {
    // One coin short of the shown price buys nothing; the shown price buys the skin.
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string action = "UnlockBasicZelk" + std::to_string(i + 2);
        for (std::int32_t shortBy : {1, 0}) {
            ShopFixture f;
            ASSERT_TRUE(f.click("OpenTotalThemeMastah"));
            const engine::UiElement* tag = nullptr;
            // The price is read from the text on the screen, not from a table, so the test fails
            // if the label and the amount charged drift apart.
            for (const engine::GameObject* child : f.lm().CoinAmtGO[i]->children()) {
                if (child->name() == "PriceText") {
                    tag = child->ui();
                }
            }
            ASSERT_TRUE(tag) << action;
            const std::int32_t shown = std::stoi(tag->text);
            // The balance changes while the shop is already open, so the purchase has to look at
            // the coins at the moment of the click. For a tag of 500, 499 coins bring the popup
            // and stay 499, while 500 coins become 0.
            f.player().CoinCount = shown - shortBy;
            ASSERT_TRUE(f.click(action)) << action;
            EXPECT_EQ(f.shown(f.lm().notEnoughCoinsYo), shortBy != 0) << action;
            EXPECT_EQ(f.player().CoinCount, shortBy == 0 ? 0 : shown - 1) << action;
        }
    }
}

TEST(ShopTest, EquipSequencesSetTheBonusFlagsAndLabels) {
    // What should hold right after the action. The second step of a sequence matters most: it
    // shows that the flags and labels of the skin taken off are gone, as when skin 2 follows skin
    // 4 and the charging bonus gives way to the coin bonus.
    struct Step {
        const char* action;
        bool charge5, charge10;
        const char* coinLabel;   // null: hidden
        const char* chargeLabel; // null: hidden
    };
    const std::vector<std::vector<Step>> sequences = {
        {{"EQBasicZelk4", true, false, nullptr, "+5%"},
         {"EQBasicZelk2", false, false, "+5%", nullptr}},
        {{"EQBasicZelk5", false, true, nullptr, "+10%"},
         {"EQBasicZelk4", true, false, nullptr, "+5%"}},
        {{"EQBasicZelk3", false, false, "+10%", nullptr},
         {"EQBasicZelk1", false, false, nullptr, nullptr}},
    };
    for (const auto& sequence : sequences) {
        ShopFixture f;
        for (const char* k : {"BasicZelk2", "BasicZelk3", "BasicZelk4", "BasicZelk5"}) {
            f.plain.values[k] = 1;
        }
        // The unlock keys were stored after the scene had loaded, so the shop must read them on
        // opening for the equip buttons to work.
        f.click("OpenTotalThemeMastah");
        for (const Step& step : sequence) {
            ASSERT_TRUE(f.click(step.action)) << step.action;
            LevelManager& lm = f.lm();
            EXPECT_EQ(f.player().energyCharging5, step.charge5) << step.action;
            EXPECT_EQ(f.player().energyCharging10, step.charge10) << step.action;
            EXPECT_EQ(f.shown(lm.AdditionalCoinEffectTextGO), step.coinLabel != nullptr)
                << step.action;
            EXPECT_EQ(f.shown(lm.AdditionalChargingTextGO), step.chargeLabel != nullptr)
                << step.action;
            if (step.coinLabel) {
                EXPECT_EQ(lm.additionalCoinEffectText->text, step.coinLabel) << step.action;
            }
            if (step.chargeLabel) {
                EXPECT_EQ(lm.additionalChargingText->text, step.chargeLabel) << step.action;
            }
            // Character 11 of the action is the skin's digit: "EQBasicZelk4" gives '4' - '1' = 3,
            // the index of skin 4. An action name of another length would break this.
            const std::size_t skin = static_cast<std::size_t>(step.action[11] - '1');
            EXPECT_EQ(lm.EQButtText[skin]->text, "EQUIPPED") << step.action;
            EXPECT_TRUE(f.shown(lm.EQSign[skin])) << step.action;
            EXPECT_EQ(f.equipKeysHolding1(), 1) << step.action;
        }
    }
}

TEST(ShopTest, StartUpTakesTheFirstEquipKeyHoldingExactlyOne) {
    struct Case {
        std::vector<std::pair<const char*, std::int32_t>> keys;
        std::size_t skin; // 1..5
    };
    // Skin 1 is what remains when no other equip key holds 1. That is why skin 4 wins in the last
    // case although skin 1's key holds 1 too.
    const Case cases[] = {
        {{{"BasicZelkEQ3", 1}, {"BasicZelkEQ5", 1}}, 3}, // edited storage: the lower skin wins
        {{{"BasicZelkEQ2", 2}}, 1},                      // 2 is not "equipped"
        {{{"BasicZelkEQ1", 1}, {"BasicZelkEQ4", 1}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &*std::begin(cases)));
        // The plain MenuFixture is used because ShopFixture loads the scene in its constructor,
        // and these keys must be in the store before the load that reads them.
        MenuFixture f;
        f.plain.values["TutieDone"] = 1;
        for (auto [k, v] : c.keys) {
            f.plain.values[k] = v;
        }
        f.load();
        EXPECT_EQ(f.lm().EQButtText[c.skin - 1]->text, "EQUIPPED") << c.skin;
        for (std::size_t k = 1; k <= 5; ++k) {
            if (k != c.skin) {
                // The losing keys must read 0 afterwards, including the one that held 2, so a
                // later load finds a single worn skin.
                EXPECT_EQ(f.stored("BasicZelkEQ" + std::to_string(k)), 0) << c.skin << " " << k;
            }
        }
    }
}

TEST(ShopTest, EachSwatchShowsTheColourOfTheCubeItsSkinPutsOn) {
    ShopFixture f;
    for (const char* k : {"BasicZelk2", "BasicZelk3", "BasicZelk4", "BasicZelk5"}) {
        f.plain.values[k] = 1;
    }
    ASSERT_TRUE(f.click("OpenTotalThemeMastah"));
    for (std::size_t skin = 1; skin <= 5; ++skin) {
        const std::string action = "EQBasicZelk" + std::to_string(skin);
        ASSERT_TRUE(f.click(action)) << action;
        // The equipped sign sits directly in its skin's row, so its parent leads to the other
        // parts of that row, the small cube among them.
        const engine::GameObject* row = f.lm().EQSign[skin - 1]->parent();
        ASSERT_TRUE(row) << action;
        // The skin's small cube: its lit top face has the cube's own colour.
        const engine::UiElement* swatch = nullptr;
        for (const engine::GameObject* child : row->children()) {
            if (child->name() == "SkinCube") {
                for (const engine::GameObject* face : child->children()) {
                    if (face->name() == "CubeTop") {
                        swatch = face->ui();
                    }
                }
            }
        }
        ASSERT_TRUE(swatch) << action;
        // Taken after the click, this is the material the equip has just put on the player.
        const engine::Material* cube = f.player().jibunRend->material;
        ASSERT_TRUE(cube) << action;
        EXPECT_EQ(swatch->colour, cube->colour) << action;
    }
}

TEST(ShopTest, ASkinTheBalanceCannotBuyLooksSoAndStillOpensThePopup) {
    // skinTable is indexed by skin number less one, so entry 2 is skin 3. Its price is 1000, which
    // leaves skin 4 at 2000 and skin 5 at 4000 out of reach.
    ShopFixture f(skinTable[2].price); // enough for skins 2 and 3 only
    ASSERT_TRUE(f.click("OpenTotalThemeMastah"));
    const auto& shop = *f.lm().TotalThemesMastah->behaviour<SkinAffordability>();
    for (std::size_t i = 0; i < 4; ++i) {
        // The shop's lists start at skin 2 and the table at skin 1, hence the shift by one. A
        // price equal to the balance still counts as affordable.
        const bool affordable = skinTable[i + 1].price <= skinTable[2].price;
        EXPECT_EQ(shop.priceTexts[i]->textColour == shop.warningColour, !affordable) << i + 2;
        EXPECT_EQ(shop.buyButtons[i]->colour == shop.dimmedFace, !affordable) << i + 2;
        // Dimming changes the colour alone. If the button were disabled, the press below could not
        // open the popup that explains why nothing was bought.
        EXPECT_TRUE(shop.buyButtons[i]->interactable) << "still pressable";
    }
    ASSERT_TRUE(f.click("UnlockBasicZelk5"));
    EXPECT_TRUE(f.lm().notEnoughCoinsYo->activeInHierarchy());
}

// Passes everything on to the fixture's store and notes the equip keys written (each write
// is a synced commit in the real store).
class EquipWriteCounter : public PlainPreferenceStore {
public:
    // Keeps a reference to the inner store, which has to outlive the counter.
    explicit EquipWriteCounter(PlainPreferenceStore& inner) : inner_(inner) {}
    bool HasKey(std::string_view key) override { return inner_.HasKey(key); }
    std::int32_t GetInt(std::string_view key) override { return inner_.GetInt(key); }
    void SetInt(std::string_view key, std::int32_t value) override {
        // Adds 1 for an equip key and 0 for any other. A write counts even when it repeats the
        // stored value, since it costs a commit all the same.
        equipWrites += key.starts_with("BasicZelkEQ");
        inner_.SetInt(key, value);
    }

    int equipWrites = 0;

private:
    PlainPreferenceStore& inner_;
};

TEST(ShopTest, ARestartWritesNoEquipKeyAndTheFirstLoadOnlyWhatItMends) {
    struct Case {
        const char* save;
        std::vector<std::pair<const char*, std::int32_t>> keys;
        int firstLoadWrites; // absent keys get their 0, a second 1 is cleared
        std::size_t skin;
    };
    // Five keys are looked at but a fresh install needs four writes. A save that is already in
    // order needs none. With skins 3 and 5 both on, skin 3 is kept and the single write clears
    // skin 5's key.
    const Case cases[] = {
        {"fresh install", {}, 4, 1},
        {"skin 3 on",
         {{"BasicZelkEQ1", 0},
          {"BasicZelkEQ2", 0},
          {"BasicZelkEQ3", 1},
          {"BasicZelkEQ4", 0},
          {"BasicZelkEQ5", 0}},
         0,
         3},
        {"two skins on",
         {{"BasicZelkEQ1", 0},
          {"BasicZelkEQ2", 0},
          {"BasicZelkEQ3", 1},
          {"BasicZelkEQ4", 0},
          {"BasicZelkEQ5", 1}},
         1,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &*std::begin(cases)));
        MenuFixture f;
        EquipWriteCounter counter(f.plain);
        // The counter goes in before the load so that the first load's writes are counted. The
        // set-up below fills the map directly and is not counted.
        f.context.plainStore = &counter;
        f.plain.values["TutieDone"] = 1;
        for (auto [k, v] : c.keys) {
            f.plain.values[k] = v;
        }
        f.load();
        EXPECT_EQ(counter.equipWrites, c.firstLoadWrites) << c.save;
        // This copy is taken once the first load has mended the keys, so the restart is measured
        // against a store already in order.
        const auto saved = f.plain.values;

        counter.equipWrites = 0;
        f.lm().OpenMenuMastahRestarto();
        ASSERT_TRUE(f.click("RestartGame")) << c.save;
        f.frame();
        EXPECT_EQ(counter.equipWrites, 0) << c.save;
        // Comparing the whole store also catches a change to a key the counter does not look at.
        EXPECT_EQ(f.plain.values, saved) << c.save;
        EXPECT_EQ(f.lm().EQButtText[c.skin - 1]->text, "EQUIPPED") << c.save;
        for (std::size_t k = 1; k <= 5; ++k) {
            if (k != c.skin) {
                EXPECT_EQ(f.stored("BasicZelkEQ" + std::to_string(k)), 0) << c.save << " " << k;
            }
        }
    }
}

// Ownership is looser than wearing: an unlock key of 2 is good enough, while an equip key has to
// hold exactly 1. Index 1 is skin 3.
TEST(ShopTest, AnUnlockKeyOf2CountsAsOwned) {
    ShopFixture f;
    f.plain.values["BasicZelk3"] = 2;
    f.click("OpenTotalThemeMastah");
    EXPECT_TRUE(f.shown(f.lm().EQButt[1]));
    EXPECT_FALSE(f.shown(f.lm().UnlockButt[1]));
}

TEST(ShopTest, TabsTintAndSwapThePanels) {
    ShopFixture f;
    f.click("OpenTotalThemeMastah");
    LevelManager& lm = f.lm();
    ASSERT_TRUE(f.click("themeTab"));
    // The two tabs exclude each other, so both tints and both panels are checked after a click; a
    // tab that lit up without turning the other off would fail.
    EXPECT_EQ(lm.ThemesTab->colour, lm.selectedTabColr);
    EXPECT_EQ(lm.ZelkTab->colour, lm.unSelectedTabColr);
    EXPECT_TRUE(f.shown(lm.ThemeMastah));
    EXPECT_FALSE(f.shown(lm.ZelkMastah));
    ASSERT_TRUE(f.click("CloseTotalThemeMastah"));
    ASSERT_TRUE(f.click("OpenTotalThemeMastah")); // reopening keeps the last tab
    EXPECT_TRUE(f.shown(lm.ThemeMastah));
    ASSERT_TRUE(f.click("zelkTab"));
    EXPECT_EQ(lm.ZelkTab->colour, lm.selectedTabColr);
    EXPECT_EQ(lm.ThemesTab->colour, lm.unSelectedTabColr);
    EXPECT_TRUE(f.shown(lm.ZelkMastah));
    EXPECT_FALSE(f.shown(lm.ThemeMastah));
}

} // namespace
} // namespace zelk::testing
