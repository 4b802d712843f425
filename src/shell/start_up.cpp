// The start-up log: platform services, tables, configuration, language and every picture, then the
// switch to the game's 256-colour mode. Each step below is one step of the log, in its order.
#include "shell/start_up.h"

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "game/player_colours.h"
#include "gfx/blits.h"
#include "gfx/font.h"
#include "gfx/palette_effects.h"
#include "gfx/pcx.h"
#include "files/archive.h"
#include "gfx/stars.h"
#include "gfx/text.h"
#include "platform/time_stamps.h"
#include "services/message_line.h"
#include "shell/configuration.h"
#include "shell/console_log.h"
#include "shell/language.h"
#include "shell/main_flow.h"
#include "shell/shutdown.h"
#include "shell/zulan.h"
#include "version.h"

namespace zulan {

namespace {

constexpr const char* Indent = "     ";
constexpr int32_t LogWaitUnits = 9000;  // about 1.93 seconds for reading the log

// The archive lies in the current directory or beside the executable; when it is in neither place
// no resource can load, and the player is told where it was looked for. False when it was found.
bool ReportMissingArchive(const Places& places, Machine& machine, const std::string& archive) {
    const std::string& beside = places.archiveDirectory;
    if (!FindArchive(places, archive).empty()) return false;
    const std::string here =
        places.playerDirectory.empty() ? std::string("the current directory") : places.playerDirectory;
    LogProblem(machine,
               "Cannot find " + archive + " in " + here + (beside.empty() ? std::string() : " nor in " + beside) + ".");
    return true;
}

[[noreturn]] void FailResource(Zulan& z, const std::string& resource, const std::string& what) {
    ReportResourceProblem(z.places, z.machine, resource, what);
    FailStartUp(z);
}

// What a LoadPcx failure says about a picture that opened.
std::string PcxProblem(int16_t result) {
    switch (result) {
        case -2: return "not a PCX picture";
        case -3: return "a PCX version other than 5";
        case PcxDoesNotFit: return "a picture too large for the page it goes to";
        default: return "cannot be read";
    }
}

std::string Resource(const std::string& name) { return name + ArchiveSuffix; }

void TitleBar(Zulan& z) {
    Machine& m = z.machine;
    m.ClearText();
    m.SetTextColour(15, 1);
    LogText(m, std::string(80, ' '));
    m.SetTextCursor(1, 35);
    LogLine(m, std::string("ZULAN v") + VersionText);
    m.SetTextCursor(1, 57);
    LogLine(m, CreditLine);
    m.SetTextColour(7, 0);
    LogLine(m, "");
}

void InitMouse(Zulan& z) {
    LogText(z.machine, "Mouse init... ");
    int16_t buttons = 0;
    const int16_t present = z.platform.mouse.ResetMouse(buttons);
    z.platform.mouse.MousePresent = present;
    z.shell.mouseFound = present != 0;
    if (present == 0) {
        LogLine(z.machine, "No mouse found!  Who needs mouse anyway :)?");
        return;
    }
    LogLine(z.machine, "Found mouse with" + PrintedNumber(buttons) + "buttons.");
    // The cursor passes through the sheet page, which is scratch until the tiles are cut.
    Palette unused{};
    uint8_t* sheet = z.SheetPage.data();
    int16_t result = LoadPcx(z.places, z.machine, Resource("cursor.pcx"), sheet, 0, unused, LoadFlags::Block);
    if (result < 0) FailResource(z, Resource("cursor.pcx"), PcxProblem(result));
    size_t bytes = ImageHeaderBytes + size_t{ImageWidth(sheet)} * ImageHeight(sheet);
    if (bytes > z.shared.CursorImage.size())
        FailResource(z, Resource("cursor.pcx"),
                     "a picture too large for the mouse cursor (" + std::to_string(bytes) + " bytes, at most " +
                         std::to_string(z.shared.CursorImage.size()) + ")");
    std::memcpy(z.shared.CursorImage.data(), sheet, bytes);
}

void OpenStore(Zulan& z) {
    // The store is ordinary memory, which is always there; the log still tells what the machine
    // has free, as a player of the old game saw it.
    LogText(z.machine, "XMS...");
    LogLine(z.machine, JoinedNumber(ImageStore::FreeMemoryKb()) + " kb available.");
    ImageStore& store = z.platform.store;
    store.Open();
    // The figure is the fixed sum of the two blocks.
    LogLine(z.machine, "Allocated" + PrintedNumber(768) + "kb of XMS");
    store.LayOutSlots();
    store.LayOutSections();
}

void SetTables(Zulan& z) {
    z.shared.Stars.count = 180;
    z.shared.Stars.centreX = 160;
    z.shared.Stars.centreY = 100;
    z.shared.Stars.interval = 250;
    z.services.scores.HighScoreHeader = "zulnscore";
    ComputeStartUpWave(z.game.WaveTable);
}

void LoadLensTable(Zulan& z) {
    LogLine(z.machine, "Lenz table...");
    const std::string resource = Resource("lenz.dat");
    int16_t side = 0;
    LensLoad load = ReadLensTable(z.places, resource, z.WorkPage.data(), side);
    if (!load.Opened()) {
        LogLine(z.machine, "No lens data file!");
        FailResource(z, resource, "cannot be read");
    }
    if (!load.problem.empty()) FailResource(z, resource, load.problem);
    z.shared.LensSize = side;
    z.platform.store.SaveSlot(Slot::LensTable, z.WorkPage.data());
}

void LoadItemPictures(Zulan& z) {
    LogLine(z.machine, "Loading GFX:");
    LogText(z.machine, std::string(Indent) + "Stuff...");
    Palette unused{};
    uint8_t* sheet = z.SheetPage.data();
    for (int16_t i = 0; i <= 8; ++i) {
        std::string name = Resource("stuf" + PadNumber(i, 2) + ".pcx");
        auto offset = static_cast<uint16_t>(110 * i);
        int16_t result = LoadPcx(z.places, z.machine, name, sheet, offset, unused, LoadFlags::Block);
        if (result != 0) {
            LogLine(z.machine, "Cannot load " + name);
            FailResource(z, name, PcxProblem(result));
        }
        // widthBits / 40: the picture's width in arena cells of 5 pixels.
        z.game.ItemCellWidth[i] = static_cast<int16_t>(ReadWord(sheet + offset) / 40);
    }
    z.platform.store.SaveSlot(Slot::ItemPictures, sheet);
}

void LoadWormTiles(Zulan& z) {
    LogLine(z.machine, "Wormz...");
    uint8_t* work = z.WorkPage.data();
    uint8_t* sheet = z.SheetPage.data();
    int16_t result =
        LoadPcx(z.places, z.machine, Resource("wormz.pcx"), work, 0, z.shared.ReferencePalette, LoadFlags::ReturnPalette);
    if (result != 0) FailResource(z, Resource("wormz.pcx"), PcxProblem(result));
    // Eight 5 x 5 tiles per worm. The second worm's set starts as a copy of the first; the picture's
    // colours 25..32 then become the first worm's ramp 150..157 and the second's 159..166.
    for (int u = 0; u < 8; ++u) {
        auto x1 = static_cast<int16_t>(6 * u + 1);
        auto x2 = static_cast<int16_t>(6 * u + 5);
        uint8_t* first = sheet + 30 * u;
        uint8_t* second = first + 240;
        CaptureImage(work, first, x1, 0, x2, 4);
        CaptureImage(work, second, x1, 0, x2, 4);
        for (int v = 25; v <= 32; ++v) {
            RecolourImage(first, second, static_cast<uint8_t>(v), static_cast<uint8_t>(v + 134));
            RecolourImage(first, first, static_cast<uint8_t>(v), static_cast<uint8_t>(v + 125));
        }
    }
    z.platform.store.SaveSlot(Slot::WormTiles, sheet);
}

void LoadReadyPicture(Zulan& z) {
    Palette unused{};
    int16_t result = LoadPcx(z.places, z.machine, Resource("ready.pcx"), z.WorkPage.data(), 0, unused, LoadFlags::Block);
    if (result != 0) FailResource(z, Resource("ready.pcx"), PcxProblem(result));
    z.platform.store.SaveSlot(Slot::ReadyPicture, z.WorkPage.data());
}

void MemoryReport(Zulan& z) {
    // Once the free far heap, the heap size and the free stack of the DOS process; here the
    // allocator's free and total bytes and what is left of the stack limit.
#if defined(__EMSCRIPTEN__)
    struct mallinfo heap = mallinfo();  // the browser build's allocator has only the older call
#else
    struct mallinfo2 heap = mallinfo2();
#endif
    rlimit limit{};
    uint64_t stackLimit = 8u << 20;
    if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) stackLimit = limit.rlim_cur;
    int marker = 0;
    auto here = reinterpret_cast<uintptr_t>(&marker);
    uint64_t used = z.shell.stackTop > here ? z.shell.stackTop - here : 0;
    int64_t freeStack = static_cast<int64_t>(stackLimit) - static_cast<int64_t>(used);
    LogLine(z.machine, "Free far memory  :" + PrintedNumber(static_cast<int64_t>(heap.fordblks)) + "bytes");
    LogLine(z.machine, "Far heap size    :" + PrintedNumber(static_cast<int64_t>(heap.arena)) + "bytes");
    LogLine(z.machine, "Free stack memory:" + PrintedNumber(freeStack) + "bytes");
}

void WaitForReader(Zulan& z) {
    int32_t since = z.platform.ReadTimeStamp();
    while (TimeSince(z.platform.ReadTimeStamp(), since) <= LogWaitUnits) {
        if (z.platform.keyboard.AnyKeyDown()) break;
        z.platform.DelayMs(1);
    }
}

void SwitchToGraphics(Zulan& z) {
    Machine& m = z.machine;
    LogLine(m, "Switching to mode 13h...");
    FadeOut(m, 15);
    m.SetVideoMode(GraphicsMode);
    FillBytes(m.DisplayPage(), 0, 0);
    m.FrameShown();
    // The reference palette holds the worm picture's palette at this moment.
    RestorePalette(m, z.shared.ReferencePalette);

    // Nine-step ramps: grey (black at 191), red, green, blue, yellow, magenta, cyan and orange.
    for (int i = 0; i <= 8; ++i) {
        auto g = static_cast<uint8_t>(7 * i);
        auto v = static_cast<uint8_t>(7 * i + 7);
        m.SetPaletteEntry(static_cast<uint8_t>(191 - i), g, g, g);
        m.SetPaletteEntry(static_cast<uint8_t>(201 - i), v, 0, 0);
        m.SetPaletteEntry(static_cast<uint8_t>(210 - i), 0, v, 0);
        m.SetPaletteEntry(static_cast<uint8_t>(219 - i), 0, 0, v);
        m.SetPaletteEntry(static_cast<uint8_t>(228 - i), v, v, 0);
        m.SetPaletteEntry(static_cast<uint8_t>(237 - i), v, 0, v);
        m.SetPaletteEntry(static_cast<uint8_t>(246 - i), static_cast<uint8_t>(2 * i), v, v);
        m.SetPaletteEntry(static_cast<uint8_t>(255 - i), v, static_cast<uint8_t>(5 * i), static_cast<uint8_t>(2 * i));
    }
    // Entries 168..182 keep the picture's first fifteen colours.
    for (int i = 1; i <= 15; ++i) {
        uint8_t r = 0, g = 0, b = 0;
        m.GetPaletteEntry(static_cast<uint8_t>(i), r, g, b);
        m.SetPaletteEntry(static_cast<uint8_t>(167 + i), r, g, b);
    }
    // A cyan ramp over 0..63 and a grey one down from 63 to 126; entry 63 ends cyan.
    for (int i = 0; i <= 63; ++i) {
        auto c = static_cast<uint8_t>(i);
        auto d = static_cast<uint8_t>(63 - i);
        m.SetPaletteEntry(c, static_cast<uint8_t>(i / 3), c, c);
        m.SetPaletteEntry(static_cast<uint8_t>(63 + i), d, d, d);
    }
    ApplyPlayerColours(z, PlayerColourMode::SaveReference | PlayerColourMode::RestoreReference);
}

void BuildStatusBar(Zulan& z) {
    uint8_t* work = z.WorkPage.data();
    FillBytes(work, 0, 0);
    Palette unused{};
    int16_t result = LoadPcx(z.places, z.machine, Resource("zuln.pcx"), work, 0, unused, 0);
    if (result != 0) FailResource(z, Resource("zuln.pcx"), PcxProblem(result));
    const ClipRect& clip = z.gfx.clip;
    // The line under the bar: brightest at the centre, darkening towards both edges.
    for (int i = 0; i <= 7; ++i) {
        FillSpan(clip, work, static_cast<int16_t>(160 + 20 * i), 14, 20, static_cast<uint8_t>(238 + i));
        FillSpan(clip, work, static_cast<int16_t>(20 * i), 14, 20, static_cast<uint8_t>(245 - i));
    }
    InstallFont(z.gfx.font, z.shell.fontData);
    constexpr uint8_t LabelStyle = TextStyle::Shaded | TextStyle::Italic;
    DrawText(clip, z.gfx.font, work, "Lives:", 0, 0, 220, LabelStyle);
    DrawText(clip, z.gfx.font, work, "Score:", 0, 7, 220, LabelStyle);
    DrawText(clip, z.gfx.font, work, "Lives:", 250, 0, 220, LabelStyle);
    DrawText(clip, z.gfx.font, work, "Score:", 250, 7, 220, LabelStyle);
    z.platform.store.SaveSlot(Slot::StatusBar, work);
}

}  // namespace

void ReportResourceProblem(const Places& places, Machine& machine, const std::string& resource,
                           const std::string& what) {
    ResourceFile file;
    int32_t size = 0;
    int32_t opened = OpenResource(places, resource, file, size);
    file.Close();
    size_t bar = resource.find('|');
    if (opened == ResourceMissing && bar != std::string::npos && ReportMissingArchive(places, machine, resource.substr(bar + 1)))
        return;
    LogProblem(machine, ResourcePlace(places, resource) + ": " + (opened < 0 ? ResourceErrorText(opened) : what));
}

LensLoad ReadLensTable(const Places& places, const std::string& resource, uint8_t* page, int16_t& side) {
    LensLoad load;
    ResourceFile file;
    int32_t size = 0;
    load.opened = OpenResource(places, resource, file, size);
    if (!load.Opened()) return load;
    uint8_t head[4] = {};
    if (size < 4 || file.ReadAt(load.opened, head, 4) < 4) {
        load.problem = "cut short before the table's side";
        return load;
    }
    const int32_t n = static_cast<int16_t>(ReadWord(head + 2));
    const int64_t tableBytes = int64_t{n} * n * 2;
    // The table is read into a page: a side that would not fit it, or a member shorter than its
    // side claims, is a damaged table rather than something to read past.
    if (n < 0 || tableBytes > PageBytes) {
        load.problem = "a table side of " + std::to_string(n) + ", more than a page holds";
        return load;
    }
    if (tableBytes > int64_t{size} - 4 ||
        file.ReadAt(load.opened + 4, page, static_cast<size_t>(tableBytes)) != static_cast<size_t>(tableBytes)) {
        load.problem = "cut short: a side of " + std::to_string(n) + " needs " + std::to_string(tableBytes + 4) +
                       " bytes, it holds " + std::to_string(size);
        return load;
    }
    side = static_cast<int16_t>(n);
    return load;
}

void ComputeStartUpWave(std::array<int16_t, WaveTableSize>& wave) {
    for (int i = 0; i < WaveTableSize; ++i) {
        double a = i / 51.0;
        wave[i] = static_cast<int16_t>(std::floor(35.0 * std::sin(a) * std::cos(a)));
    }
}

bool MoreSwitch(const std::string& commandLine) {
    std::string upper = commandLine;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper.find("-MORE") != std::string::npos;
}

void StartUp(Zulan& z) {
    // The error trap is Main's: every failure thrown from here on reaches it.
    Machine& m = z.machine;
    TitleBar(z);
    LogLine(m, "Keyboard handler...");
    z.platform.keyboard.InstallKeyboard();
    InitMouse(z);
    OpenStore(z);
    SetTables(z);
    LoadLensTable(z);
    // DirectionStep and CornerTable are constant tables of the game state.
    LoadConfiguration(z);
    z.shell.configurationLoaded = true;
    LoadLanguage(z);
    LoadItemPictures(z);
    LoadWormTiles(z);
    LoadReadyPicture(z);
    DrawStars(z, z.shared.Stars, 0, StarFlags::Start);
    if (MoreSwitch(m.CommandLine())) MemoryReport(z);
    WaitForReader(z);
    SwitchToGraphics(z);
    BuildStatusBar(z);
    std::string greeting = std::string("Welcome to Zulan v.") + VersionText;
    ShowMessage(z, greeting, 192);
}

}  // namespace zulan
