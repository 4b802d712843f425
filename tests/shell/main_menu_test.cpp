/*
 * Drives the main menu frame by frame on a test machine and checks where it goes, what it draws
 * and which settings it changes. A test sets keys, buttons or the pointer first, and the next
 * Frame lets MenuFrame act on them. The menu's place is kept in m, while texts, settings and the
 * work page belong to z. Drawing is checked by drawing the same text on an empty page and looking
 * for its pixels in the work page. Screens that wait for a key need their key presses scheduled on
 * the machine's clock before the item is chosen.
 */
#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "gfx/font.h"
#include "shell/configuration.h"
#include "shell/language.h"
#include "shell/screens_fixture.h"
#include "shell/start_up.h"

namespace zulan {
namespace {

using screentest::Ms;

// Menus of the built language files by number, and the places of the items the tests choose.
namespace Menu {
// These numbers index MenuLineEnd, so they must follow the order of the menu lines in the language
// files.
constexpr int16_t Main = 0, Settings = 1, Controls = 2, FirstPlayerKeys = 3, SecondPlayerKeys = 4;
}
namespace MainItem {
// Positions count from 1, because place 0 of a menu is its title.
constexpr int Play = 1, Settings = 2, HighScores = 3, Help = 4, Quit = 5;
}
namespace SettingsItem {
constexpr int Controls = 1, Display = 2, General = 3;
}

class MainMenuTest : public screentest::ScreensTest {
protected:
    // Hides the fixture's Start and adds a fresh menu state and one frame, so a test begins with
    // the menu already drawn. On false no frame has run, so callers must assert the result.
    bool Start(bool mouse = false) {
        if (!ScreensTest::Start(mouse)) return false;
        // Where the pointer is over no item.
        PointAt(300, 10);
        // Tests that start again in a loop would otherwise go on in the menu where the last round
        // ended.
        m = MenuState{};
        Frame();
        return true;
    }
    MenuChoice Frame() { return MenuFrame(*z, m); }
    // A key down for one frame and up for the next.
    MenuChoice Tap(int code) {
        PressNow(code);
        // Quitting throws ProgramExit out of this call, and the key then stays down.
        const MenuChoice choice = Frame();
        ReleaseNow(code);
        // The frame with the key up lets the next press count as a new one. It is left out once
        // the choice leaves the menu.
        if (choice == MenuChoice::Stay) Frame();
        return choice;
    }
    int16_t First() const { return z->shared.MenuLineEnd[m.CurrentMenu]; }
    // Selection is an index over all menus, and the position is counted from the title of the
    // current one: in a menu whose title is at 6, selection 8 is position 2.
    int Position() const { return m.Selection - First(); }
    std::string Text(int index) const { return z->platform.store.GetText(index, TextSection::MenuItems); }
    std::string Selected() const { return Text(m.Selection); }
    // Cuts the four characters of the mark, such as ^t00. A title shorter than that would make
    // substr throw.
    std::string Title() const { return Text(First()).substr(4); }
    // Walks the highlight to item p of the current menu (and takes it with Enter).
    void MoveTo(int p) {
        // The limit of 40 steps ends the walk if the highlight stops moving; the assertion below
        // then reports it.
        for (int steps = 0; steps < 40 && Position() < p; ++steps) Tap(Key::Right);
        for (int steps = 0; steps < 40 && Position() > p; ++steps) Tap(Key::Left);
        // A failed ASSERT leaves only MoveTo, so Choose still presses Enter afterwards.
        ASSERT_EQ(Position(), p);
    }
    MenuChoice Choose(int p) {
        MoveTo(p);
        return Tap(Key::Enter);
    }
    // Each number is a position in the menu that the choice before it opened: {2, 1, 1} goes from
    // the main menu through Settings and Controls to the first player's keys.
    void ToMenu(std::initializer_list<int> path) {
        for (int p : path) Choose(p);
    }
    // Of the pixels of `text` drawn as the menu draws it, how many the work page does not show.
    int Missing(std::string_view text, int16_t x, int16_t y, uint8_t colour, uint8_t style) {
        // The page starts as all zeros, so only pixels the text sets to another colour are
        // compared. What lies around the text does not matter, but anything drawn over it counts
        // as missing.
        ScreenPage page{};
        DrawText(ClipRect{}, z->gfx.font, page.data(), text, x, y, colour, style);
        int lit = 0, bad = 0;
        for (int p = 0; p < PictureBytes; ++p)
            if (page[p] != 0) {
                ++lit;
                bad += z->WorkPage[p] != page[p];
            }
        // Text that drew nothing would have no missing pixels and pass unnoticed.
        EXPECT_GT(lit, 0) << text;
        return bad;
    }
    // Menus of the test's own, line by line, in place of the language's.
    void UseMenus(const std::vector<std::vector<std::string>>& lines) {
        ImageStore& store = z->platform.store;
        // With the count at zero, AppendText starts again at index 0 and the new items take the
        // place of the language's.
        store.sectionCount[TextSection::MenuItems] = 0;
        int16_t count = 0;
        for (size_t l = 0; l < lines.size(); ++l) {
            for (std::string item : lines[l]) {
                store.AppendText(item, TextSection::MenuItems);
                ++count;
            }
            // The running count ends line l and begins line l + 1. Lines of 3, 4 and 3 items give
            // 3, 7 and 10; entry 0 is left alone, as the first menu begins at 0.
            z->shared.MenuLineEnd[l + 1] = count;
        }
        // The old selection was an index into the texts just replaced.
        m = MenuState{};
        Frame();
    }

    MenuState m;
};

TEST(MenuNumber, TheThirdAndFourthCharacters) {
    // Reading stops at the first character that is not a digit, so ^j1x gives 1 and ^jxx gives 0.
    // A string too short to hold a number gives 0, and 09 is read as decimal.
    const std::pair<const char*, int16_t> cases[] = {{"^t00Main menu", 0}, {"^t02Player 1 keys", 2}, {"^j06General", 6},
                                                     {"^j1", 1},           {"^j1x", 1},              {"^jxx", 0},
                                                     {"^j", 0},            {"", 0},                  {"^j09", 9}};
    for (const auto& [item, number] : cases) EXPECT_EQ(MenuNumber(item), number) << item;
}

TEST_F(MainMenuTest, OpensOnTheFirstItemOfTheMainMenu) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(m.CurrentMenu, Menu::Main);
    EXPECT_EQ(Position(), 1);
    EXPECT_EQ(Title(), "Main menu");
    EXPECT_EQ(Choose(MainItem::Play), MenuChoice::Play);
}

TEST_F(MainMenuTest, RightOnTheLastItemAndLeftOnTheFirstChangeNothing) {
    ASSERT_TRUE(Start());
    // Position 0 is the title, which must not be selected, so Left has to stop at 1.
    Tap(Key::Left);
    EXPECT_EQ(Position(), 1);
    for (int p = 2; p <= 5; ++p) {
        Tap(Key::Right);
        EXPECT_EQ(Position(), p);
    }
    Tap(Key::Right);
    EXPECT_EQ(Position(), 5);
    EXPECT_EQ(Selected(), "Quit");
}

TEST_F(MainMenuTest, AJumpBackwardsSelectsTheLastItemAndForwardsTheFirst) {
    ASSERT_TRUE(Start());
    // The first item of menu 0 jumps forwards to menu 2, and the first item there jumps backwards
    // to menu 1, whose last item is c.
    UseMenus({{"^t00Top", "^j02Two", "Other"}, {"^t00One", "a", "b", "c"}, {"^t01Two", "^j01One", "x"}});
    Choose(1);
    EXPECT_EQ(m.CurrentMenu, 2);
    EXPECT_EQ(Selected(), "^j01One") << "forwards: the first item";
    Choose(1);
    EXPECT_EQ(m.CurrentMenu, 1);
    EXPECT_EQ(Selected(), "c") << "backwards: the last item";
}

TEST_F(MainMenuTest, EscAndTheRightButtonGoToTheMenuTheTitleNames) {
    for (bool mouse : {false, true}) {
        SCOPED_TRACE(mouse ? "right button" : "Esc");
        ASSERT_TRUE(Start(mouse));
        ToMenu({MainItem::Settings, SettingsItem::Controls, 1});
        ASSERT_EQ(m.CurrentMenu, Menu::FirstPlayerKeys);
        // These steps also go to lower menu numbers, but going back by the title selects the first
        // item, where a jump item would select the last.
        const std::pair<int16_t, const char*> back[] = {
            {Menu::Controls, "^j03Player 1"}, {Menu::Settings, "^j02Controls"}, {Menu::Main, "Play"}};
        for (const auto& [menu, first] : back) {
            if (mouse) {
                // The button is down for one frame and up for the next, as Tap does with a key, so
                // each step is a new click.
                machine->SetMouseButton(1, true);
                Frame();
                machine->SetMouseButton(1, false);
                Frame();
            } else {
                Tap(Key::Escape);
            }
            EXPECT_EQ(m.CurrentMenu, menu);
            EXPECT_EQ(Selected(), first) << "on the first item of the menu";
        }
    }
}

TEST_F(MainMenuTest, EscInTheMainMenuAndTheQuitItemEndWithTheConfigurationSaved) {
    for (bool quitItem : {false, true}) {
        SCOPED_TRACE(quitItem ? "the quit item" : "Esc");
        // The first round leaves a saved configuration, and without this the second round could
        // pass on that old file.
        std::filesystem::remove(dir.File(ConfigFileName));
        ASSERT_TRUE(Start());
        ToMenu({MainItem::Settings, SettingsItem::General, 2});
        ASSERT_EQ(z->game.settings.options, 2) << "the intro switched off";
        // Two steps back, from General to Settings and on to the main menu; only a further Esc
        // ends the program.
        Tap(Key::Escape);
        Tap(Key::Escape);
        ASSERT_EQ(m.CurrentMenu, Menu::Main);
        // Keeps this value if nothing is thrown, so a menu that does not quit fails the comparison
        // with ExitNormal.
        int status = -1;
        try {
            if (quitItem) Choose(MainItem::Quit);
            else Tap(Key::Escape);
        } catch (const ProgramExit& e) {
            status = e.status;
        }
        EXPECT_EQ(status, ExitNormal);
        EXPECT_EQ(machine->VideoMode(), TextMode);
        const std::string cfg = test::ReadBytes(dir.File(ConfigFileName));
        // The size is asserted first so that reading byte 21, which must hold the options value 2
        // seen above, stays inside the string.
        ASSERT_EQ(cfg.size(), 69u);
        EXPECT_EQ(cfg[21], 2);
    }
}

TEST_F(MainMenuTest, TheFanOfFiveItemsStartsInItsFiveColumnsAndLeans) {
    ASSERT_TRUE(Start());
    // Neighbouring columns are 32 pixels apart, with the third of the five at 146.
    const int16_t columns[] = {82, 114, 146, 178, 210};
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(FanColumn(k, 5), columns[k - 1]);
        const std::string text = Text(First() + k);
        // The mark of a jump item, ^j and two digits, is not drawn, so it is cut before the
        // letters are looked for.
        const std::string shown = text.starts_with("^j") ? text.substr(4) : text;
        // The first item is the selected one after Start and is drawn in its own colour.
        const uint8_t colour = k == 1 ? 219 : 182;
        // Each letter 8 pixels above the one before; 4 pixels to the right each for the first
        // item, 2 for the second, upright for the third, and leaning left after it.
        const int lean = 6 - 2 * k;
        // For the first item lean is 4, so its third letter is looked for at x 82 + 8 = 90, 16
        // pixels above FanRow; for the fifth lean is -4 and the same letter is at 210 - 8 = 202.
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(Missing(shown.substr(static_cast<size_t>(c), 1), static_cast<int16_t>(columns[k - 1] + lean * c),
                              static_cast<int16_t>(FanRow - 8 * c), colour, TextStyle::Shaded),
                      0)
                << "letter " << c;
    }
    EXPECT_EQ(Missing("Main menu", CentreText, 30, 201, TextStyle::Shaded), 0);
    EXPECT_EQ(Missing(std::string(MenuCreditLine) + "0.42", 220, 192, 238, TextStyle::Shaded), 0);
}

TEST_F(MainMenuTest, KeyMenusAssignANewKeyAndEscKeepsTheOldOne) {
    struct Case {
        int16_t menu;
        int position;
        std::vector<int> keys;  // pressed one after the other while the game waits for a key
        size_t index;           // in the configuration's twelve keys
        int16_t expected;
    };
    const Case cases[] = {
        {Menu::FirstPlayerKeys, 1, {22}, 0, 22},                 // U for the first player's up
        {Menu::SecondPlayerKeys, 2, {36}, 7, 36},                // J for the second player's left
        {Menu::FirstPlayerKeys, 6, {Key::Escape}, 5, 29},        // Esc: Ctrl stays
        {Menu::FirstPlayerKeys, 1, {Key::F1, Key::Escape}, 0, 72},  // F1 is refused, then Esc
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ASSERT_TRUE(Start());
        ToMenu({MainItem::Settings, SettingsItem::Controls, c.menu == Menu::FirstPlayerKeys ? 1 : 2});
        ASSERT_EQ(m.CurrentMenu, c.menu);
        // The walk is done before the keys are scheduled, so Choose below only has to press Enter.
        MoveTo(c.position);
        // Taking a key item waits for a key inside the same call, so the presses must be on the
        // machine's clock beforehand. In the last case F1 goes down after 20 ms and Esc after 1520
        // ms.
        uint64_t at = machine->Now() + 20 * Ms;
        for (int key : c.keys) {
            machine->PressKey(key, at);
            machine->ReleaseKey(key, at + 50 * Ms);
            at += 1500 * Ms;  // past the second the refusal message stays
        }
        Choose(c.position);
        EXPECT_EQ(z->game.settings.keys[c.index], c.expected);
        Frame();
        // The box shows the key's name.
        const int i = c.position - 1;
        // Key names start at index 0 for code 1, so code 22 has its name at 21.
        const std::string name = z->platform.store.GetText(c.expected - 1, TextSection::KeyNames);
        // The boxes fill downwards in pairs: position 1 is at (14, 164), position 2 at (14, 178),
        // and position 6, with i = 5, at (214, 178).
        EXPECT_EQ(Missing(name, static_cast<int16_t>(14 + 100 * (i / 2)), static_cast<int16_t>(164 + 14 * (i % 2)),
                          238, TextStyle::Shaded | TextStyle::Bold),
                  0)
            << name;
    }
}

TEST_F(MainMenuTest, TheOptionItemsToggleTheirBitsAndShowThem) {
    struct Case {
        int settingsItem, position;
        uint16_t bit;
        int16_t y;  // where the switch is shown
    };
    const Case cases[] = {{SettingsItem::Display, 1, Options::WaitRetrace, 164},
                          {SettingsItem::Display, 2, Options::MenuRipple, 178},
                          {SettingsItem::General, 2, Options::PlayIntro, 178}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bit);
        ASSERT_TRUE(Start());
        ToMenu({MainItem::Settings, c.settingsItem});
        const uint16_t before = z->game.settings.options;
        // The first round flips the bit and the second must bring the old value back.
        for (int round = 1; round <= 2; ++round) {
            Choose(c.position);
            const uint16_t now = z->game.settings.options;
            // The whole options word is compared, so a change to a neighbouring bit fails as well.
            EXPECT_EQ(now, round == 1 ? (before ^ c.bit) : before);
            // MiscText 0 is the word for off and 1 the word for on.
            EXPECT_EQ(Missing(z->shared.MiscText[(now & c.bit) ? 1 : 0], 20, c.y, 238, TextStyle::Shaded), 0);
        }
    }
}

TEST_F(MainMenuTest, TheLanguageItemGoesRoundTheLanguages) {
    ASSERT_TRUE(Start());
    ToMenu({MainItem::Settings, SettingsItem::General});
    EXPECT_EQ(Title(), "General");
    Choose(1);
    EXPECT_EQ(z->game.settings.language, 1);
    // A hex escape takes in every hex digit after it. It ends here because n is not one; before a
    // letter from a to f the string would have to be split.
    EXPECT_EQ(Title(), "Allm\x84nt");
    EXPECT_EQ(z->shared.MiscText[1], "P\x86");
    EXPECT_EQ(Missing("Svenska", 20, 164, 238, TextStyle::Shaded), 0);
    // No walk is needed, since the switch of language leaves the highlight on the same item; from
    // the last language it goes round to 0.
    Choose(1);
    EXPECT_EQ(z->game.settings.language, 0);
    EXPECT_EQ(Title(), "General");
}

TEST_F(MainMenuTest, WithASingleLanguageTheSwitchKeepsItAndReloadsTheSameTexts) {
    // The member has to be gone before Start, because the languages are counted while the program
    // starts.
    HideMember("ZULNLNG.01");
    ASSERT_TRUE(Start());
    ASSERT_EQ(z->shared.LanguageCount, 1);
    ToMenu({MainItem::Settings, SettingsItem::General});
    // Both are copies, so they keep the values from before the reload.
    const auto counts = z->platform.store.sectionCount;
    const auto lineEnd = z->shared.MenuLineEnd;
    Choose(1);
    EXPECT_EQ(z->game.settings.language, 0);
    // The sections are filled again; the language names stay as start-up stored them, uncounted.
    for (int section :
         {TextSection::GameMessages, TextSection::MenuItems, TextSection::KeyNames, TextSection::InfoMessages})
        EXPECT_EQ(z->platform.store.sectionCount[section], counts[section]) << section;
    EXPECT_EQ(z->platform.store.GetText(0, TextSection::LanguageNames), "English");
    EXPECT_EQ(z->shared.MenuLineEnd, lineEnd);
    EXPECT_EQ(Title(), "General");
}

TEST_F(MainMenuTest, ThePointerSelectsTheItemUnderItAndAClickTakesIt) {
    ASSERT_TRUE(Start(true));
    // Over the first letter of the third item, and then its third letter, 16 pixels above.
    for (auto [x, y] : {std::pair{146, 150}, std::pair{143, 157}, std::pair{146, 134}}) {
        PointAt(x, y);
        Frame();
        EXPECT_EQ(Position(), 3) << x << "," << y;
        // Hover is the item under the pointer and Selection the highlighted one; over an item they
        // agree.
        EXPECT_EQ(m.Hover, m.Selection);
    }
    // Over the second item's first letter, which leans to the right.
    PointAt(114 + 10, 150);
    Frame();
    EXPECT_EQ(Position(), 3) << "right of the letter's box: the selection stays";
    // Hover falls to 0, the index of the main menu's title and so never an item, while the
    // selection stays for the keyboard.
    EXPECT_EQ(m.Hover, 0);
    PointAt(114, 150);
    Frame();
    EXPECT_EQ(Position(), 2);
    // The pointer has not moved, so the click falls on the second item, Settings.
    machine->SetMouseButton(0, true);
    Frame();
    machine->SetMouseButton(0, false);
    Frame();
    EXPECT_EQ(m.CurrentMenu, Menu::Settings) << "the click took the jump";
}

TEST_F(MainMenuTest, TheMouseSwitchedOffHidesThePointerAndStopsTheWater) {
    ASSERT_TRUE(Start(true));
    // With the option off the water would stand still anyway and the checks below would prove
    // nothing about the mouse.
    ASSERT_NE(z->game.settings.options & Options::MenuRipple, 0);
    ToMenu({MainItem::Settings, SettingsItem::Controls});
    // The water is kept in the store's background slot, so a copy of that slot taken before a
    // frame shows whether the frame moved it.
    auto water = [&] {
        ScreenPage slot{};
        z->platform.store.LoadSlot(Slot::MenuBackground, slot.data(), 0);
        return slot;
    };
    // The pointer picture's own pixels (180 is its clear colour) that the frame shows at (x, y).
    auto pointerShown = [&](int x, int y) {
        const uint8_t* cursor = z->shared.CursorImage.data();
        const int w = ImageWidth(cursor), h = ImageHeight(cursor);
        int shown = 0, own = 0;
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                if (const uint8_t p = cursor[ImageHeaderBytes + r * w + c]; p != 180) {
                    ++own;
                    // The picture's top left corner lies 5 pixels left of and above the pointer's
                    // place.
                    shown += z->WorkPage[(y - 5 + r) * ScreenWidth + x - 5 + c] == p;
                }
        // A picture with no pixels of its own would make the comparison of the two counts empty.
        EXPECT_GT(own, 0);
        return std::pair{shown, own};
    };
    PointAt(60, 60);
    Frame();
    const ScreenPage stirred = water();
    Frame();
    EXPECT_FALSE(water() == stirred) << "the water moves while the mouse is on";
    const auto [shownOn, own] = pointerShown(60, 60);
    EXPECT_EQ(shownOn, own);

    // The third item of Controls is the mouse switch.
    Choose(3);
    EXPECT_EQ(z->platform.mouse.MousePresent, 0);
    const ScreenPage still = water();
    // The pointer now stands over the first item, which a working mouse would select.
    PointAt(FanColumn(1, 3), FanRow);
    Frame();
    Frame();
    EXPECT_TRUE(water() == still) << "no water without the mouse";
    EXPECT_EQ(Position(), 3) << "the pointer chooses nothing";
    EXPECT_EQ(m.Hover, 0);
    // Some background pixels may happen to have the picture's colours, so the check asks for fewer
    // than half and not for none.
    EXPECT_LT(pointerShown(60, 60).first, own / 2) << "no pointer where it was last seen";

    // The selection is still on the third item, so this is only Enter.
    Choose(3);
    EXPECT_EQ(z->platform.mouse.MousePresent, -1) << "and on again";
    Frame();
    EXPECT_EQ(Position(), 1) << "the pointer over the first item selects it again";
    EXPECT_FALSE(water() == still);
}

TEST_F(MainMenuTest, TheWaterRunsOnlyWithItsOptionAndAMouse) {
    for (bool mouse : {false, true})
        for (bool ripples : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mouse " << mouse << ", ripples " << ripples);
            ASSERT_TRUE(Start(mouse));
            uint16_t& options = z->game.settings.options;
            // The bit is set or cleared outright, so the case does not depend on the option's
            // value after Start. The cast is needed because the operators give an int.
            options = static_cast<uint16_t>(ripples ? options | Options::MenuRipple : options & ~Options::MenuRipple);
            PointAt(60, 60);
            Frame();
            Frame();
            // The water keeps the pointer's stir only where it runs.
            ScreenPage water{};
            z->platform.store.LoadSlot(Slot::MenuBackground, water.data(), 0);
            // The pixel right of the pointer is stirred to 255 in just one of the four cases, and
            // the comparison with the bool checks the other three too.
            EXPECT_EQ(water[60 * ScreenWidth + 61] == 255, mouse && ripples);
        }
}

TEST_F(MainMenuTest, ARightClickAsTheMouseGoesOffGoesBackOnceOnly) {
    ASSERT_TRUE(Start(true));
    ToMenu({MainItem::Settings, SettingsItem::Controls});
    // Only moves the highlight; Enter has to wait for the frame that also sees the button.
    MoveTo(3);
    // Enter on "Mouse" and the right button in the same frame: the mouse goes off and the click
    // still takes the menu back once.
    machine->SetMouseButton(1, true);
    PressNow(Key::Enter);
    // A single Frame and not Tap, so that key and button are both down when the menu looks at
    // them.
    Frame();
    machine->SetMouseButton(1, false);
    ReleaseNow(Key::Enter);
    EXPECT_EQ(z->platform.mouse.MousePresent, 0);
    EXPECT_EQ(m.CurrentMenu, Menu::Settings);
    // A click left over from the last poll would take the menu on from Settings to the main menu
    // in one of these frames.
    for (int f = 0; f < 5; ++f) Frame();
    EXPECT_EQ(m.CurrentMenu, Menu::Settings) << "the last poll's click does not act again";
}

TEST_F(MainMenuTest, AMouseThatNeverAnsweredCannotBeSwitchedOn) {
    ASSERT_TRUE(Start(false));
    // The path ends by taking the mouse switch, which must leave the mouse off when the machine
    // has none.
    ToMenu({MainItem::Settings, SettingsItem::Controls, 3});
    EXPECT_EQ(z->platform.mouse.MousePresent, 0);
}

TEST_F(MainMenuTest, TheIntrosWipeShrinksByFiveAFrame) {
    ASSERT_TRUE(Start());
    // Set by hand, since the test does not play the intro: one frame leaves 310, and 62 more take
    // off 5 * 62 = 310.
    z->shell.LineWipe = 315;
    Frame();
    EXPECT_EQ(z->shell.LineWipe, 310);
    // The first falling line starts at (0, 1) and the first crossing one at (318, 0).
    EXPECT_EQ(z->WorkPage[1 * ScreenWidth + 0], 182);
    EXPECT_EQ(z->WorkPage[318], 182);
    for (int f = 0; f < 62; ++f) Frame();
    EXPECT_EQ(z->shell.LineWipe, 0);
    // One frame past the end, to show that the value stops at 0 and does not go below it.
    Frame();
    EXPECT_EQ(z->shell.LineWipe, 0);
}

TEST_F(MainMenuTest, TheHighScoresAndTheHelpPageOpenFromTheMainMenuAndComeBack) {
    ASSERT_TRUE(Start());
    // The table goes with any key, the page with Esc.
    machine->PressKey(Key::Space, machine->Now() + 500 * Ms);
    machine->ReleaseKey(Key::Space, machine->Now() + 550 * Ms);
    const int before = machine->framesShown;
    Choose(MainItem::HighScores);
    // The half second before the key must show as frames; a table that closed at once would add
    // only a few.
    EXPECT_GT(machine->framesShown - before, 20);
    EXPECT_EQ(test::ReadBytes(dir.File("zulan.hi")).size(), 279u) << "a table made from scratch is saved";
    EXPECT_EQ(m.CurrentMenu, Menu::Main);
    // Esc in the main menu ends the program, so the press must be used up by the help page and not
    // reach the menu as well.
    machine->PressKey(Key::Escape, machine->Now() + 500 * Ms);
    machine->ReleaseKey(Key::Escape, machine->Now() + 550 * Ms);
    Choose(MainItem::Help);
    // Worked out afresh, to check that the wave table holds its start-up values once the page has
    // closed.
    WaveTableEntries startUp{};
    ComputeStartUpWave(startUp);
    EXPECT_EQ(z->game.WaveTable, startUp);
    EXPECT_EQ(m.CurrentMenu, Menu::Main) << "Esc left the page, not the menu";
    // The screen's palette must be the menu's own again after both screens.
    EXPECT_EQ(DisplayPalette(), z->shared.ReferencePalette);
}

}  // namespace
}  // namespace zulan
