// The game pads as the PC's key bytes, with SDL's virtual joysticks for pads (SDL's
// game-controller layer alone; no window).
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "hosts/sdl/gamepads.h"
#include "support/test_machine.h"

namespace zulan {
namespace {

// The players' direction keys as the game keeps them by default: the arrows, and W A S D.
constexpr std::array<std::array<int16_t, 4>, 2> DefaultKeys = {{{72, 75, 80, 77}, {0x11, 0x1E, 0x1F, 0x20}}};

class VirtualPad {
public:
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        desc.name = "virtual pad";
        int index = SDL_JoystickAttachVirtualEx(&desc);
        joystick_ = SDL_JoystickOpen(index);
        instance_ = SDL_JoystickInstanceID(joystick_);
    }
    ~VirtualPad() { Unplug(); }
    void Button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
    void Axis(SDL_GameControllerAxis a, int v) { SDL_JoystickSetVirtualAxis(joystick_, a, static_cast<Sint16>(v)); }
    void Unplug() {
        if (!joystick_) return;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == instance_) {
                SDL_JoystickClose(joystick_);
                SDL_JoystickDetachVirtual(i);
                break;
            }
        joystick_ = nullptr;
    }
    explicit operator bool() const { return joystick_ != nullptr; }

private:
    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID instance_ = -1;
};

class Gamepad : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    void TearDown() override {
        pads.reset();
        SDL_Quit();
    }
    // Pads whose controls go to the PC, in a round unless told otherwise.
    void Start(int firstPlayer, bool inRound = true) {
        pads = std::make_unique<Gamepads>(firstPlayer, [this](int player, PadControl control, bool down) {
            HostEvent e{HostEvent::Kind::Pad};
            e.player = static_cast<uint8_t>(player);
            e.code = static_cast<int16_t>(control);
            e.down = down;
            pc.QueueEvent(e, pc.Now());
        });
        pc.SetScanByteSink(&keyboard);
        pc.RoundInPlay(inRound, DefaultKeys);
    }
    // The bytes the PC sent since the last look, after SDL's events have gone to the pads.
    std::vector<uint8_t> Sent() {
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PollEvent(&e)) pads->Event(e);
        pc.Pump();
        std::vector<uint8_t> out;
        out.swap(keyboard.bytes);
        return out;
    }
    struct Collector : ScanByteSink {
        void OnScanByte(uint8_t b) override { bytes.push_back(b); }
        std::vector<uint8_t> bytes;
    } keyboard;
    TestMachine pc;
    std::unique_ptr<Gamepads> pads;
};

using Bytes = std::vector<uint8_t>;

TEST_F(Gamepad, ButtonsAndDirectionsPressTheKeysOfThePadsPlayer) {
    Start(0);
    VirtualPad pad;
    ASSERT_TRUE(pad);
    Sent();
    EXPECT_EQ(pads->Players(), std::vector<int>{0});
    struct Case {
        SDL_GameControllerButton button;
        Bytes down, up;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, {0x1C}, {0x9C}},          {SDL_CONTROLLER_BUTTON_START, {0x1C}, {0x9C}},
        {SDL_CONTROLLER_BUTTON_B, {0x01}, {0x81}},          {SDL_CONTROLLER_BUTTON_BACK, {0x01}, {0x81}},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, {0xE0, 0x48}, {0xE0, 0xC8}},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {0xE0, 0x4B}, {0xE0, 0xCB}},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {0xE0, 0x50}, {0xE0, 0xD0}},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {0xE0, 0x4D}, {0xE0, 0xCD}},
        // Buttons the game has no use for press nothing.
        {SDL_CONTROLLER_BUTTON_X, {}, {}},                  {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {}, {}},
    };
    for (const Case& c : cases) {
        pad.Button(c.button, true);
        EXPECT_EQ(Sent(), c.down) << SDL_GameControllerGetStringForButton(c.button);
        pad.Button(c.button, false);
        EXPECT_EQ(Sent(), c.up) << SDL_GameControllerGetStringForButton(c.button);
    }
    // A and Start both down: Enter goes up with the last of them.
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    pad.Button(SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_EQ(Sent(), Bytes{0x1C});
    pad.Button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(Sent(), Bytes{});
    pad.Button(SDL_CONTROLLER_BUTTON_START, false);
    EXPECT_EQ(Sent(), Bytes{0x9C});
    // The stick: down from half way out, held to a third, and a turn lets go of the old key first.
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 20000);
    EXPECT_EQ(Sent(), (Bytes{0xE0, 0x4D}));
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 12000);
    EXPECT_EQ(Sent(), Bytes{});
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, -25000);
    EXPECT_EQ(Sent(), (Bytes{0xE0, 0xCD, 0xE0, 0x48}));
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    EXPECT_EQ(Sent(), (Bytes{0xE0, 0xC8}));
}

TEST_F(Gamepad, PadsComeAndGoWhileTheGameRuns) {
    Start(0);
    auto first = std::make_unique<VirtualPad>();
    Sent();
    auto second = std::make_unique<VirtualPad>();
    Sent();
    EXPECT_EQ(pads->Players(), (std::vector<int>{0, 1}));
    second->Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    EXPECT_EQ(Sent(), Bytes{0x11}) << "the second pad presses player 2's up, W";
    // Pulled out with a direction and A held: both keys go up.
    first->Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    first->Button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(Sent(), (Bytes{0xE0, 0x4B, 0x1C}));
    first->Unplug();
    EXPECT_EQ(Sent(), (Bytes{0xE0, 0xCB, 0x9C}));
    EXPECT_EQ(pads->Players(), std::vector<int>{1});
    // A third pad arriving takes the free player; lost focus lets go of all that is held.
    auto third = std::make_unique<VirtualPad>();
    Sent();
    EXPECT_EQ(pads->Players(), (std::vector<int>{1, 0}));
    pads->ReleaseAll();
    EXPECT_EQ(Sent(), Bytes{0x91});
    // The PC too lets go of what the pads hold when the keyboard is lost.
    third->Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    EXPECT_EQ(Sent(), (Bytes{0xE0, 0x50}));
    HostEvent lost{HostEvent::Kind::FocusLost};
    pc.QueueEvent(lost, pc.Now());
    EXPECT_EQ(Sent(), (Bytes{0xE0, 0xD0}));
    // One more than two players waits until a player is free.
    auto fourth = std::make_unique<VirtualPad>();
    Sent();
    EXPECT_EQ(pads->Players().size(), 2u);
    second->Unplug();
    Sent();
    EXPECT_EQ(pads->Players(), (std::vector<int>{0, 1}));
}

TEST_F(Gamepad, ASinglePadCanBeGivenToTheSecondPlayer) {
    Start(1);
    VirtualPad pad;
    Sent();
    EXPECT_EQ(pads->Players(), std::vector<int>{1});
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    EXPECT_EQ(Sent(), Bytes{0x20}) << "D";
    VirtualPad other;
    Sent();
    EXPECT_EQ(pads->Players(), (std::vector<int>{1, 0}));
}

// Outside a round a pad moves through the screens: its directions are the arrows whichever
// player it belongs to, so it never types a player's letter keys into a name.
TEST_F(Gamepad, OutsideARoundAPadPressesTheArrowsEnterAndEsc) {
    Start(0, false);
    VirtualPad first, second;
    Sent();
    ASSERT_EQ(pads->Players(), (std::vector<int>{0, 1}));
    second.Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    EXPECT_EQ(Sent(), (Bytes{0xE0, 0x50})) << "player 2's down is the arrow, not S";
    second.Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    EXPECT_EQ(Sent(), (Bytes{0xE0, 0xD0}));
    first.Button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(Sent(), Bytes{0x1C});
    first.Button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(Sent(), Bytes{0x9C});
    second.Button(SDL_CONTROLLER_BUTTON_B, true);
    EXPECT_EQ(Sent(), Bytes{0x01});
    second.Button(SDL_CONTROLLER_BUTTON_B, false);
    EXPECT_EQ(Sent(), Bytes{0x81});
    // A direction held when the round starts lets go of the key it pressed, not of the new one.
    second.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    EXPECT_EQ(Sent(), (Bytes{0xE0, 0x4B}));
    pc.RoundInPlay(true, DefaultKeys);
    second.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    second.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    EXPECT_EQ(Sent(), (Bytes{0xE0, 0xCB, 0x11})) << "in the round player 2's up is W";
    // Keys assigned anew are pressed from the next round on.
    pc.RoundInPlay(false);
    std::array<std::array<int16_t, 4>, 2> assigned = DefaultKeys;
    assigned[1][1] = 0x24;  // J
    pc.RoundInPlay(true, assigned);
    second.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    EXPECT_EQ(Sent(), (Bytes{0x24}));
}

}  // namespace
}  // namespace zulan
