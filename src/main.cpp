// Command line -> machine -> the game; a recording or a replay stands between the two when asked.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <cstring>
#include <array>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "services/high_scores.h"
#include "game/movement.h"
#include "game/state_digest.h"
#include "files/archive.h"
#include "files/input_file.h"
#include "files/places.h"
#include "files/safe_file.h"
#include "platform/command_line.h"
#include "platform/stop_signals.h"
#include "platform/key_translation.h"
#include "hosts/headless/headless_host.h"
#include "hosts/headless/script.h"
#include "net/host_session.h"
#include "net/join_session.h"
#include "net/net_hosts.h"
#include "replay/checkpoint.h"
#include "replay/recording_host.h"
#include "replay/replay_host.h"
#include "shell/configuration.h"
#include "shell/kept_settings.h"
#include "shell/main_flow.h"
#include "shell/zulan.h"
#include "version.h"
#if ZULAN_HAVE_SDL
#include "hosts/sdl/sdl_host.h"
#endif

namespace {

namespace fs = std::filesystem;
using zulan::ExitFailure;
using zulan::ExitNormal;

constexpr const char* ArchiveName = "zulan.dat";
// A headless replay runs until the recording ends, however long that is.
constexpr uint64_t NoTimeLimitMs = ~uint64_t{0} / 2000000;

#ifndef ZULAN_DATA_FROM_BINARY
// Taken from the executable's directory, so a program in bin finds share/games/zulan next to bin.
// The build may define another path.
#define ZULAN_DATA_FROM_BINARY "../share/games/zulan"
#endif

// The archive is looked for beside the executable when it is not in the current directory (the
// build directory), else in the data directory of an installed game, found from where the
// executable lies so that a game unpacked anywhere finds its own.
std::string ArchiveDirectory(const char* argv0) {
    // The link names the running executable however it was started. argv[0] serves where the link
    // cannot be read, and a relative one is then taken from the current directory.
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) self = fs::absolute(argv0 ? argv0 : "", error);
    fs::path beside = self.parent_path();
    fs::path installed = (beside / ZULAN_DATA_FROM_BINARY).lexically_normal();
    // An archive beside the executable wins over an installed one. With neither present the
    // executable's directory is returned, so the caller still has a place to name.
    if (!fs::exists(beside / ArchiveName, error) && fs::is_directory(installed, error)) return installed.string();
    return beside.string();
}

// The folder a game started from the desktop keeps its files in: zulan under the XDG data
// directory, made on first start. Empty when there is none to be had.
std::string UserFolder() {
    fs::path base;
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd* user = getpwuid(getuid());
            home = user ? user->pw_dir : nullptr;
        }
        if (!home || !*home) {
            std::fprintf(stderr, "zulan: no home folder to keep the game's files in\n");
            return {};
        }
        base = fs::path(home) / ".local" / "share";
    }
    fs::path folder = base / "zulan";
    std::error_code error;
    fs::create_directories(folder, error);
    if (!error && !fs::is_directory(folder, error)) error = std::make_error_code(std::errc::not_a_directory);
    if (error) {
        std::fprintf(stderr, "zulan: cannot use the folder %s: %s\n", folder.c_str(), error.message().c_str());
        return {};
    }
    return folder.string();
}

// An empty path means no script and gives no events. A script that cannot be loaded ends the
// program by an exception, not by exit(), so that objects already made are destroyed on the way to
// main.
std::vector<zulan::ScriptEvent> LoadScriptOrExit(const std::string& path) {
    std::vector<zulan::ScriptEvent> events;
    if (path.empty()) return events;
    std::string error;
    if (!zulan::LoadScript(path, events, error)) {
        std::fprintf(stderr, "zulan: %s\n", error.c_str());
        throw zulan::ProgramExit{zulan::ExitBadCommandLine};
    }
    return events;
}

// The script's shots are files the run writes, so they go where the player's files go.
std::vector<zulan::ScriptEvent> PlaceShots(std::vector<zulan::ScriptEvent> events, const zulan::Places& places) {
    for (zulan::ScriptEvent& event : events)
        if (event.kind == zulan::ScriptEvent::Kind::Shot) event.file = places.PathOf(event.file);
    return events;
}

// The window settings the player keeps in zulan.settings: read at the start of a window run (a
// missing file is written with the usual ones, for the player to find), with the command line's
// for this run on top; a switch to or from full screen the player made in the game is kept.
class KeptWindow {
public:
    // `keeps`: the run may write the file (a replay never writes the player's files).
    KeptWindow(const zulan::Places& places, const zulan::CommandLineOptions& options, bool keeps) : places_(places) {
        const zulan::SettingsFile::Loaded loaded = file_.Load(places_, zulan::SettingsFileName);
        keeps_ = keeps && loaded != zulan::SettingsFile::Loaded::Unreadable;
        if (keeps_ && loaded == zulan::SettingsFile::Loaded::Missing) Save();
        run_ = zulan::WindowSettingsForRun(zulan::WindowSettingsOf(file_), options);
        players_.emplace(file_, options.players);
    }
    const zulan::WindowSettings& Run() const { return run_; }
    // Who plays each worm as the run starts: the kept choice, or the command line's for this run.
    const std::array<int8_t, 2>& Players() const { return players_->AtStart(); }

    // What the player changed in the game is kept: a switch to or from full screen, and who plays
    // a worm as the new-game screen's row left it (not what the command line gave for this run).
    void RunEnded(const zulan::Host& host, const zulan::Zulan& z) {
        if (!keeps_) return;
        bool changed = false;
#if ZULAN_HAVE_SDL
        const auto* window = dynamic_cast<const zulan::SdlHost*>(&host);
        if (window && window->Fullscreen() != run_.fullscreen) {
            zulan::WindowSettings kept = zulan::WindowSettingsOf(file_);
            kept.fullscreen = window->Fullscreen();
            zulan::KeepWindowSettings(file_, kept);
            changed = true;
        }
#else
        (void)host;
#endif
        changed = players_->Keep(file_, z.computers.Kinds()) || changed;
        if (changed) Save();
    }

private:
    void Save() { file_.Save(places_, zulan::SettingsFileName, zulan::KeptSettingsHeading()); }

    zulan::Places places_;
    zulan::SettingsFile file_{zulan::KeptSettingKeys()};
    bool keeps_ = false;
    zulan::WindowSettings run_;
    std::optional<zulan::PlayerChoices> players_;
};

// Who plays each worm as the run starts: in a window what zulan.settings keeps, the command line's
// for this run on top; headless only the command line's.
std::array<int8_t, 2> StartPlayers(const zulan::CommandLineOptions& options, const KeptWindow* window) {
    return window ? window->Players() : options.players;
}

std::unique_ptr<zulan::Host> MakeWindow(const zulan::CommandLineOptions& options,
                                        const zulan::WindowSettings& settings) {
#if ZULAN_HAVE_SDL
    return std::make_unique<zulan::SdlHost>(zulan::WindowOptions(options, settings));
#else
    (void)options;
    (void)settings;
    std::fprintf(stderr, "zulan: this build has no window; run it with --headless\n");
    throw zulan::ProgramExit{zulan::ExitBadCommandLine};
#endif
}

std::unique_ptr<zulan::Host> MakeHost(const zulan::CommandLineOptions& options, const zulan::Places& places,
                                      const KeptWindow* window) {
    if (options.headless) {
        zulan::HeadlessOptions headless;
        headless.script = PlaceShots(LoadScriptOrExit(options.script), places);
        headless.maxMs = options.maxMs;
        return std::make_unique<zulan::HeadlessHost>(std::move(headless));
    }
    return MakeWindow(options, window->Run());
}

// The PC the game runs on, as the command line (and in a window the kept settings) ask for it.
zulan::MachineOptions PcFor(const zulan::CommandLineOptions& options, const KeptWindow* window,
                            std::string commandLine, std::FILE* textEcho = stdout) {
    zulan::MachineOptions pc;
    pc.commandLine = std::move(commandLine);
    pc.textEcho = textEcho;
    pc.mouse = options.headless ? options.mouse : !options.noMouse;
    pc.pauseOnFocusLoss = window ? window->Run().focusPause : !options.noFocusPause;
    return pc;
}

// A replay starts with the same players: the words that give the computer's, for its command line
// (a replay's worms are people's unless it says otherwise).
std::string PlayerWords(const std::array<int8_t, 2>& players) {
    std::string words;
    for (size_t p = 0; p < players.size(); ++p)
        if (players[p] > 0)
            words += " --computer " + std::to_string(p + 1) + "=" + zulan::PlayerKindWords[players[p]];
    return words;
}

// The players a replay's command line gives.
std::array<int8_t, 2> PlayersOfReplay(const std::string& commandLine) {
    std::vector<std::string> words;
    std::istringstream in(commandLine);
    for (std::string word; in >> word;) words.push_back(word);
    zulan::CommandLineOptions recorded;
    std::string error;
    if (!zulan::ParseCommandLine(words, recorded, error)) return {-1, -1};
    return recorded.players;
}

// A start-up file as a recording keeps it: none when there is no regular file of that name.
bool ReadStartFile(const zulan::Places& places, const char* name, std::optional<std::string>& bytes) {
    const std::string path = places.PathOf(name);
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return true;
    std::string read, why;
    if (!zulan::ReadInputFile(path, zulan::replay::MaxStartFileBytes, read, why)) {
        std::fprintf(stderr, "zulan: cannot record: %s %s\n", name, why.c_str());
        return false;
    }
    bytes = std::move(read);
    return true;
}

// A missing file gives no value, while an empty one gives an empty string. A replay depends on the
// difference: it creates the second and leaves out the first.
std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The archive the game will open (its path on the disk), and its size and digest (both 0 when
// there is none).
void DigestArchive(const zulan::Places& places, std::string& path, uint64_t& size, uint64_t& digest) {
    size = digest = 0;
    path = zulan::FindArchive(places, ArchiveName);
    if (!path.empty()) path = places.PathOf(path);
    if (path.empty() || !zulan::replay::DigestFile(path, size, digest)) size = digest = 0;
}

// The header of a recording of this run on the PC `pc`, or false (standard error says why).
bool RecordingHeader(const zulan::CommandLineOptions& options, const zulan::Places& places, const KeptWindow* window,
                     const zulan::MachineOptions& pc, zulan::replay::ReplayHeader& header) {
    header.program = zulan::VersionText;
    std::string archive;
    DigestArchive(places, archive, header.archiveSize, header.archiveDigest);
    header.seed = options.seed;
    header.window = !options.headless;
    header.mouse = pc.mouse;
    header.pauseOnFocusLoss = pc.pauseOnFocusLoss;
    // (Each of the player words begins with a blank.)
    const std::string players = PlayerWords(StartPlayers(options, window));
    header.commandLine = options.gameWords.empty() && !players.empty() ? players.substr(1) : options.gameWords + players;
    if (!ReadStartFile(places, zulan::ConfigFileName, header.config) ||
        !ReadStartFile(places, zulan::HighScoreFileName, header.highScores))
        return false;
    // What the file could not be, and what the reader would refuse, are said before the game starts.
    std::string problem = zulan::replay::HeaderProblem(header);
    if (problem.empty() && !options.record.empty()) problem = zulan::SaveTargetProblem(options.record);
    if (!problem.empty()) {
        std::fprintf(stderr, "zulan: cannot record to %s: %s\n", options.record.c_str(), problem.c_str());
        return false;
    }
    return true;
}

// The window's title, when the game has a window.
void WindowTitle(zulan::Host& host, const std::string& title) {
#if ZULAN_HAVE_SDL
    if (auto* window = dynamic_cast<zulan::SdlHost*>(&host)) window->SetTitle(title);
#else
    (void)host;
    (void)title;
#endif
}

// This program and its archive, as a network peer shows them.
zulan::net::Identity OwnIdentity(const zulan::Places& places) {
    zulan::net::Identity identity;
    identity.program = zulan::VersionText;
    std::string archive;
    DigestArchive(places, archive, identity.archiveSize, identity.archiveDigest);
    return identity;
}

void SayNetLine(const std::string& line) {
    std::printf("zulan: %s\n", line.c_str());
    std::fflush(stdout);
}

std::string CheckpointText(const zulan::replay::Checkpoint& check) {
    char text[64];
    std::snprintf(text, sizeof text, "%016llx/%016llx", static_cast<unsigned long long>(check.stateDigest),
                  static_cast<unsigned long long>(check.pictureDigest));
    return text;
}

// The machine's own addresses a friend may join, the loopback left out.
std::string OwnAddresses() {
    std::string list;
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0) return list;
    for (ifaddrs* a = all; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        char ip[INET_ADDRSTRLEN] = "";
        sockaddr_in in{};
        std::memcpy(&in, a->ifa_addr, sizeof in);
        inet_ntop(AF_INET, &in.sin_addr, ip, sizeof ip);
        if (std::string(ip).rfind("127.", 0) == 0) continue;
        list += (list.empty() ? "" : ", ") + std::string(ip);
    }
    freeifaddrs(all);
    return list;
}

static_assert(zulan::ControlKeysPerWorm == zulan::net::PlayerControls, "a joining player steers a whole worm");
static_assert(zulan::DefaultGamePort == zulan::net::DefaultPort, "the port the help names is the one hosted on");

// The run written down as it is made: to a replay file (--record), to the peers of a game over
// the network (--host), or both.
int RecordOrHost(const zulan::CommandLineOptions& options, const zulan::Places& places) {
    std::optional<KeptWindow> window;
    if (!options.headless) window.emplace(places, options, true);
    const zulan::MachineOptions pc = PcFor(options, window ? &*window : nullptr, options.gameWords);
    zulan::replay::ReplayHeader header;
    if (!RecordingHeader(options, places, window ? &*window : nullptr, pc, header)) return ExitFailure;

    std::unique_ptr<zulan::net::HostSession> session;
    if (options.hostPort) {
        session = std::make_unique<zulan::net::HostSession>(SayNetLine);
        zulan::net::HostOptions host;
        host.port = *options.hostPort;
        host.identity = OwnIdentity(places);
        host.word = options.joinWord;
        // The joining player's keys are for as many frames ahead as the host holds its own back.
        host.leadFrames = static_cast<uint8_t>(std::min<uint32_t>(options.inputDelayMs.value_or(0) * 70 / 1000, 255));
        std::string error;
        if (!session->Start(host, error)) {
            std::fprintf(stderr, "zulan: cannot host a game: %s\n", error.c_str());
            return ExitFailure;
        }
        const std::string port = std::to_string(session->Port()), addresses = OwnAddresses();
        SayNetLine("hosting on UDP port " + port + (addresses.empty() ? "" : " of " + addresses) +
                   ": join with --join ADDRESS:" + port + ", watch with --watch ADDRESS:" + port);
    }

    std::unique_ptr<zulan::Host> host = MakeHost(options, places, window ? &*window : nullptr);
    zulan::Host* below = host.get();
    zulan::Zulan* game = nullptr;
    std::unique_ptr<zulan::net::HostInputHost> input;
    if (session) {
        zulan::net::HostInputOptions in;
        in.lockstep = options.headless;
        in.inputDelayNanos = uint64_t{options.inputDelayMs.value_or(0)} * 1000000;
        in.autoDelay = options.inputDelayAuto;
        // Player 2's keys as the host's game holds them now, assigned keys included.
        in.playerTwoKey = [&game](uint8_t control) -> int {
            return game ? game->game.settings.keys[zulan::ControlKeysPerWorm + control] : 0;
        };
        in.takes = [&game] {
            using zulan::net::PlayerTwoKeys;
            if (!game) return PlayerTwoKeys::None;
            if (game->game.held.pauseShown) return PlayerTwoKeys::PauseOnly;
            return game->machine.RoundIsInPlay() ? PlayerTwoKeys::All : PlayerTwoKeys::None;
        };
        in.lines = SayNetLine;
        in.status = [&host, port = session->Port()](bool joined, uint32_t roundTripMs) {
            WindowTitle(*host, "Zulan - hosting on UDP port " + std::to_string(port) +
                                   (joined ? " - player 2 joined, round trip " + std::to_string(roundTripMs) + " ms"
                                           : " - waiting for player 2"));
        };
        input = std::make_unique<zulan::net::HostInputHost>(*host, *session, std::move(in));
        below = input.get();
    }
    zulan::replay::RecordingHost recorder(*below, options.record);
    if (session) {
        // One frame a block: a peer plays each frame as soon as it has come.
        recorder.SetStream([&session](const uint8_t* data, size_t size) { session->AppendStream(data, size); }, 1);
    }
    std::string error;
    if (!recorder.Start(header, error)) {
        std::fprintf(stderr, "zulan: cannot record: %s\n", error.c_str());
        return ExitFailure;
    }
    zulan::Machine machine(recorder, pc);
    auto z = zulan::MakeZulan(machine);
    z->places = places;
    game = z.get();
    z->computers.SetKinds(StartPlayers(options, window ? &*window : nullptr));
    if (options.seed) z->platform.random.Seed(*options.seed);
    z->platform.observer = &recorder;
    recorder.SetStateDigest([&z] { return zulan::GameStateDigest(*z); });
    int status = zulan::RunGame(*z);
    if (window) window->RunEnded(*host, *z);
    bool saved = recorder.Finish(error);
    game = nullptr;
    if (session) {
        SayNetLine("the game ended at frame " + std::to_string(recorder.Frames()) + ", final checkpoint " +
                   CheckpointText(recorder.LastCheckpoint()) + "; " + std::to_string(session->StreamBytes()) +
                   " bytes of stream, " + std::to_string(session->BytesSent()) + " bytes sent");
        session->Close();
    }
    if (!saved) {
        if (!error.empty())
            std::fprintf(stderr, "zulan: the replay %s was not saved: %s\n", options.record.c_str(), error.c_str());
        return ExitFailure;
    }
    if (!options.record.empty())
        std::printf("zulan: recorded %llu frames in %llu bytes to %s\n",
                    static_cast<unsigned long long>(recorder.Frames()),
                    static_cast<unsigned long long>(recorder.BytesWritten()), options.record.c_str());
    return status;
}

// The directory a replay's files go to, filled with the recorded start-up files and removed at
// the end when it was made for the run alone; the player's own directory is never touched.
class ReplayDirectory {
public:
    ~ReplayDirectory() {
        if (scratch_) {
            std::error_code error;
            fs::remove_all(path_, error);
        }
    }

    bool Enter(const std::string& given, const zulan::replay::ReplayHeader& header, std::string& error) {
        std::error_code e;
        if (given.empty()) {
            std::string pattern = TemporaryBase() + "/zulan-replay.XXXXXX";
            if (!::mkdtemp(pattern.data())) {
                error = "cannot make a directory to run the replay in: " + std::string(std::strerror(errno));
                return false;
            }
            path_ = pattern;
            scratch_ = true;
        } else {
            path_ = fs::absolute(given, e).string();
            fs::create_directories(path_, e);
            if (e) {
                error = "--replay-dir " + given + ": " + e.message();
                return false;
            }
            const bool directory = fs::is_directory(path_, e);
            const bool empty = directory && fs::is_empty(path_, e);
            if (e) {
                error = "--replay-dir " + given + ": " + e.message();
                return false;
            }
            if (!empty) {
                error = "--replay-dir " + given + " must be a new or empty directory";
                return false;
            }
        }
        return Put(zulan::ConfigFileName, header.config, error) &&
               Put(zulan::HighScoreFileName, header.highScores, error);
    }
    const std::string& Path() const { return path_; }

private:
    // The system's temporary directory when $TMPDIR names one that exists, else /tmp: never a
    // relative name, which would put the scratch directory into the player's folder.
    static std::string TemporaryBase() {
        const char* given = std::getenv("TMPDIR");
        std::error_code e;
        if (given && given[0] == '/' && fs::is_directory(given, e)) return given;
        return "/tmp";
    }

    bool Put(const char* name, const std::optional<std::string>& bytes, std::string& error) {
        if (!bytes) return true;
        const std::string path = (fs::path(path_) / name).string();
        if (!zulan::WriteFileSafely(path, reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size())) {
            error = std::string("cannot write ") + name + " in " + path_;
            return false;
        }
        return true;
    }

    std::string path_;
    bool scratch_ = false;
};

// Where a playback of a run recorded elsewhere (a replay, a game joined over the network) runs: a
// directory of its own with the run's start-up files, the archive where it is, and the host it is
// shown on: the headless one, or a window with the player's settings at `pace`. False when the
// directory cannot be made (standard error says why).
bool StartPlayback(const zulan::CommandLineOptions& options, const zulan::Places& playerPlaces,
                   const zulan::replay::ReplayHeader& header, const std::string& archive,
                   const std::string& directoryGiven, std::vector<zulan::ScriptEvent> script,
                   ReplayDirectory& directory, zulan::Places& places, std::unique_ptr<zulan::Host>& host,
                   zulan::replay::Pace& pace) {
    std::string error;
    if (!directory.Enter(directoryGiven, header, error)) {
        std::fprintf(stderr, "zulan: %s\n", error.c_str());
        return false;
    }
    places.playerDirectory = directory.Path();
    std::error_code e;
    if (!archive.empty()) places.archiveDirectory = fs::absolute(archive, e).parent_path().string();
    if (options.headless) {
        zulan::HeadlessOptions headless;
        headless.script = PlaceShots(std::move(script), places);
        headless.maxMs = NoTimeLimitMs;
        host = std::make_unique<zulan::HeadlessHost>(std::move(headless));
        pace = zulan::replay::Pace::Virtual;
    } else {
        // The player's window settings, for watching; a playback writes none of the player's files.
        host = MakeWindow(options, KeptWindow(playerPlaces, options, false).Run());
    }
    return true;
}

int Replay(const zulan::CommandLineOptions& options, const zulan::Places& playerPlaces) {
    const std::string& name = options.replay;
    zulan::replay::ReplayFile file;
    std::string error;
    if (!zulan::replay::LoadReplay(name, file, error)) {
        std::fprintf(stderr, "zulan: %s: %s\n", name.c_str(), error.c_str());
        return ExitFailure;
    }
    const zulan::replay::ReplayHeader& header = file.header;
    if (header.program != zulan::VersionText) {
        std::fprintf(stderr, "zulan: %s was recorded by Zulan v%s; this is v%s\n", name.c_str(),
                     zulan::PrintableText(header.program).c_str(), zulan::VersionText);
        return ExitFailure;
    }
    std::string archive;
    uint64_t archiveSize = 0, archiveDigest = 0;
    DigestArchive(playerPlaces, archive, archiveSize, archiveDigest);
    if (archiveSize != header.archiveSize || archiveDigest != header.archiveDigest) {
        std::fprintf(stderr, "zulan: %s was recorded with another %s than the one here\n", name.c_str(), ArchiveName);
        return ExitFailure;
    }
    std::vector<zulan::ScriptEvent> script = LoadScriptOrExit(options.script);

    // From here on a signal that ends the program stops the playback first, so the scratch
    // directory goes with it.
    zulan::CatchStopSignals();
    ReplayDirectory directory;
    zulan::Places places;
    std::unique_ptr<zulan::Host> host;
    zulan::replay::Pace pace = options.timedemo ? zulan::replay::Pace::Fastest : zulan::replay::Pace::Recorded;
    if (!StartPlayback(options, playerPlaces, header, archive, options.replayDir, std::move(script), directory, places,
                       host, pace))
        return ExitFailure;
    zulan::replay::ReplayHost replay(*host, file, pace);
    replay.SkipTo(options.replayFromMs * 1000000);
    // The recorded run's own PC: its command line, its mouse and its pause on a lost keyboard.
    zulan::MachineOptions pc = PcFor(options, nullptr, header.commandLine, nullptr);
    pc.mouse = header.mouse;
    pc.pauseOnFocusLoss = header.pauseOnFocusLoss;
    zulan::Machine machine(replay, pc);
    auto z = zulan::MakeZulan(machine);
    z->places = places;
    z->computers.SetKinds(PlayersOfReplay(header.commandLine));
    if (header.seed) z->platform.random.Seed(*header.seed);
    z->platform.observer = &replay;
    replay.SetStateDigest([&z] { return zulan::GameStateDigest(*z); });

    auto start = std::chrono::steady_clock::now();
    try {
        try {
            zulan::RunGame(*z);
        } catch (const zulan::QuitRequest&) {
        }
        replay.Finish();
    } catch (const zulan::replay::ReplayStopped& stop) {
        std::fprintf(stop.status == 0 ? stdout : stderr, "zulan: %s\n", stop.message.c_str());
        return stop.status;
    }
    // A signal during the last calls, after the recording ended.
    if (int signal = zulan::CaughtStopSignal()) return 128 + signal;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    unsigned long long frames = replay.Frames();
    std::string played = zulan::replay::ClockText(replay.RecordedUnits());
    if (options.timedemo) {
        double recorded = static_cast<double>(replay.RecordedUnits()) * 256.0 / zulan::TimerClockHz;
        std::printf("timedemo: %llu frames in %.3f s of wall time: %.0f frames per second; the recording ran %.1f s, "
                    "played %.1f times as fast\n",
                    frames, wall, wall > 0 ? static_cast<double>(frames) / wall : 0.0, recorded,
                    wall > 0 ? recorded / wall : 0.0);
    } else {
        std::printf("zulan: the replay played to its end: %llu frames, %s, all %llu checkpoints matched\n", frames,
                    played.c_str(), static_cast<unsigned long long>(replay.CheckpointsMatched()));
    }
    return ExitNormal;
}

// The twelve control keys a zulan.cfg holds (the defaults when there is none, or it is not one).
std::array<int16_t, 12> KeysOfConfiguration(const std::optional<std::string>& bytes) {
    zulan::HeadlessHost quiet(zulan::HeadlessOptions{});
    zulan::MachineOptions pc;
    pc.textEcho = nullptr;
    zulan::Machine machine(quiet, pc);
    auto z = zulan::MakeZulan(machine);
    zulan::SetDefaultConfiguration(*z);
    if (bytes) zulan::ParseConfiguration(*z, reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    return z->game.settings.keys;
}

// The keys that steer player 1 in this machine's own zulan.cfg: a joining player steers player 2
// with the keys it knows.
std::array<int, zulan::net::PlayerControls> OwnPlayerKeys(const zulan::Places& places) {
    const auto all = KeysOfConfiguration(ReadWholeFile(places.PathOf(zulan::ConfigFileName)));
    std::array<int, zulan::net::PlayerControls> keys{};
    for (size_t c = 0; c < keys.size(); ++c) keys[c] = all[c];
    return keys;
}

// What a joining player saw of the link: how long its keys took to come back in the host's game
// (the frame that shows them is drawn as soon as it has come), and how often the host's stream
// stalled: a wait for it longer, by a quarter of a second, than the game's clock moved meanwhile.
class LinkFigures {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr double StallSeconds = 0.25;

    void KeysSent(int keys) { pending_.push_back({keys, Clock::now()}); }
    // One of this player's keys came back as the host pressed it for player 2.
    void KeyCame() {
        if (pending_.empty() || --pending_.front().keys > 0) return;
        latenciesMs_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - pending_.front().sent).count());
        pending_.erase(pending_.begin());
    }
    void Waited(double seconds, double gameSeconds) {
        if (seconds - gameSeconds > StallSeconds) ++stalls_;
    }
    std::string Line() const {
        const double minutes = std::chrono::duration<double>(Clock::now() - start_).count() / 60;
        std::string line = "the link: ";
        if (latenciesMs_.empty()) {
            line += "no keys went to the host";
        } else {
            std::vector<double> sorted = latenciesMs_;
            std::sort(sorted.begin(), sorted.end());
            char text[160];
            std::snprintf(text, sizeof text, "%zu key presses from key to picture in %.0f ms (median), %.0f ms (95th)",
                          sorted.size(), sorted[sorted.size() / 2], sorted[sorted.size() * 95 / 100]);
            line += text;
        }
        char text[96];
        std::snprintf(text, sizeof text, "; %llu stalls over %.2f s, %.1f a minute",
                      static_cast<unsigned long long>(stalls_), StallSeconds,
                      minutes > 0 ? static_cast<double>(stalls_) / minutes : 0.0);
        return line + text;
    }

private:
    struct Sent {
        int keys;
        Clock::time_point sent;
    };
    std::vector<Sent> pending_;
    std::vector<double> latenciesMs_;
    uint64_t stalls_ = 0;
    Clock::time_point start_ = Clock::now();
};

// Hands a round's end to every host that compares the run.
struct BothObservers final : zulan::RunObserver {
    zulan::RunObserver* first = nullptr;
    zulan::RunObserver* second = nullptr;
    void RoundEnded() override {
        if (first) first->RoundEnded();
        if (second) second->RoundEnded();
    }
};

// Joins (as player 2) or watches the game a host runs: its stream is played as a replay that is
// still being made, checked at every frame; the player's keys go back to the host.
int JoinGame(const zulan::CommandLineOptions& options, const zulan::Places& playerPlaces, const std::string& address,
             zulan::net::Role role) {
    zulan::net::JoinOptions join;
    if (!zulan::net::SplitAddress(address, join.host, join.port, zulan::net::DefaultPort)) {
        std::fprintf(stderr, "zulan: %s is not HOST or HOST:PORT\n", address.c_str());
        return zulan::ExitBadCommandLine;
    }
    join.role = role;
    join.identity = OwnIdentity(playerPlaces);
    join.word = options.joinWord;
    std::array<int, zulan::net::PlayerControls> ownKeys = OwnPlayerKeys(playerPlaces);
    if (role == zulan::net::Role::Watcher) ownKeys.fill(-1);
    std::vector<zulan::ScriptEvent> script = LoadScriptOrExit(options.script);

    zulan::net::JoinSession session;
    std::string error;
    if (!session.Start(join, error)) {
        std::fprintf(stderr, "zulan: cannot join %s: %s\n", address.c_str(), error.c_str());
        return ExitFailure;
    }
    // The stream's header comes first: it says what the host's game started from.
    zulan::replay::ReplayFile file;
    for (;;) {
        session.Poll(10);
        if (session.GetState() == zulan::net::JoinSession::State::Ended) {
            std::fprintf(stderr, "zulan: %s\n", session.EndLine().c_str());
            return session.HostLeft() ? ExitNormal : ExitFailure;
        }
        if (session.GetState() != zulan::net::JoinSession::State::Joined || session.Stream().empty()) continue;
        if (zulan::replay::ParseReplay(session.Stream(), file, error)) break;
        if (error != "cut short inside its header") {
            std::fprintf(stderr, "zulan: the host's stream is not a game of this version: %s\n", error.c_str());
            return ExitFailure;
        }
    }
    SayNetLine(std::string(role == zulan::net::Role::Player ? "joined" : "watching") + " the game hosted at " +
               session.HostAddress());
    size_t taken = file.bytes.size();
    const zulan::replay::ReplayHeader& header = file.header;

    std::string archive;
    uint64_t archiveSize = 0, archiveDigest = 0;
    DigestArchive(playerPlaces, archive, archiveSize, archiveDigest);
    // The host's start-up files, in a directory of their own: this machine's own are never written.
    // From here on a signal that ends the program stops the game first, as it stops a replay, so
    // the directory goes with it.
    zulan::CatchStopSignals();
    ReplayDirectory directory;
    zulan::Places places;
    std::unique_ptr<zulan::Host> host;
    zulan::replay::Pace pace = zulan::replay::Pace::Recorded;
    if (!StartPlayback(options, playerPlaces, header, archive, "", std::move(script), directory, places, host, pace))
        return ExitFailure;
    zulan::net::JoinKeysHost keys(*host, ownKeys);
    zulan::replay::ReplayHost replay(keys, file, pace);
    LinkFigures figures;
    auto gameSeconds = [&] {
        return file.blocks.empty() ? 0.0
                                   : static_cast<double>(file.blocks.back().check.units) * 256 / zulan::TimerClockHz;
    };
    // What the host has sent since the last look: whole blocks are read into the file; true when
    // there are new ones.
    auto pull = [&](uint32_t waitMs) {
        session.Poll(waitMs);
        const std::vector<uint8_t>& stream = session.Stream();
        if (stream.size() == taken) return false;
        const size_t before = file.blocks.size();
        file.bytes.insert(file.bytes.end(), stream.begin() + static_cast<std::ptrdiff_t>(taken), stream.end());
        taken = stream.size();
        std::string damaged;
        if (!zulan::replay::ReadMoreBlocks(file, damaged))
            throw zulan::replay::ReplayStopped{1, "the host's stream is damaged: " + damaged};
        return file.blocks.size() > before;
    };
    // The link is looked after whenever the game waits or looks for input; what came is read into
    // the file only between blocks (in `more` below), never under the block being played.
    keys.SetService([&] { session.Poll(0); });
    replay.SetLive([&]() -> bool {
        const auto waitStart = std::chrono::steady_clock::now();
        const double gameStart = gameSeconds();
        auto waited = [&] {
            figures.Waited(std::chrono::duration<double>(std::chrono::steady_clock::now() - waitStart).count(),
                           gameSeconds() - gameStart);
        };
        for (uint32_t wait = 0;; wait = 5) {
            if (pull(wait)) {
                waited();
                return true;
            }
            if (zulan::CaughtStopSignal()) return false;
            if (session.GetState() == zulan::net::JoinSession::State::Ended) {
                waited();
                throw zulan::replay::ReplayStopped{0, session.EndLine()};
            }
            if (!options.headless) {
                // The window stays alive while it waits: its own keys are gathered, the close
                // button leaves.
                keys.Poll();
                zulan::HostEvent event;
                while (keys.NextEvent(event))
                    if (event.kind == zulan::HostEvent::Kind::Closed)
                        throw zulan::replay::ReplayStopped{0, "left the host's game"};
            }
        }
    });
    // The keys pressed while a frame was shown are for the host's frame that many ahead; every
    // frame gets a message, so that a host in lock step knows when it has them all.
    auto titleShown = std::chrono::steady_clock::now() - std::chrono::seconds(2);
    auto sendKeys = [&](uint64_t frames) {
        if (std::chrono::steady_clock::now() - titleShown >= std::chrono::seconds(1)) {
            titleShown = std::chrono::steady_clock::now();
            WindowTitle(*host, std::string("Zulan - ") + (role == zulan::net::Role::Player ? "playing" : "watching") +
                                   " at " + session.HostAddress() + ", round trip " +
                                   std::to_string(session.RoundTripMs()) + " ms");
        }
        if (role != zulan::net::Role::Player) return;
        zulan::net::KeyMessage message;
        const uint64_t frame = frames + 1 + session.LeadFrames();
        keys.TakeKeys(frame, message);
        // A player who joined a game in progress plays its frames so far as fast as they come:
        // for a frame the host has already made, only keys are news. (A message for each would
        // be a flood, and the host lets a flooding peer go.)
        const uint64_t hostFrames = file.blocks.empty() ? 0 : file.blocks.back().firstFrame + file.blocks.back().frames;
        if (message.count == 0 && frame <= hostFrames) return;
        if (message.count > 0) figures.KeysSent(message.count);
        session.SendKeys(message);
        session.Flush();
    };
    replay.SetFrameHook(sendKeys);
    // The host's first frames have no keys from this player.
    for (uint64_t frame = 0; role == zulan::net::Role::Player && frame <= session.LeadFrames(); ++frame) {
        zulan::net::KeyMessage none;
        none.frame = frame + 1;
        session.SendKeys(none);
    }

    // The host's keys for player 2, from the zulan.cfg its game started with: when the game is
    // handed one of them, a key of this player's has come back.
    std::array<int, zulan::net::PlayerControls> echoKeys{};
    const auto hostKeys = KeysOfConfiguration(header.config);
    for (size_t c = 0; c < echoKeys.size(); ++c)
        echoKeys[c] = zulan::KeyPositionForCode(hostKeys[zulan::ControlKeysPerWorm + c]);
    struct EchoHost final : zulan::ForwardingHost {
        using ForwardingHost::ForwardingHost;
        std::function<void(const zulan::HostEvent&)> seen;
        bool NextEvent(zulan::HostEvent& event) override {
            bool any = inner_.NextEvent(event);
            if (any) seen(event);
            return any;
        }
    } echo(replay);
    echo.seen = [&](const zulan::HostEvent& event) {
        if (event.kind != zulan::HostEvent::Kind::KeyDown && event.kind != zulan::HostEvent::Kind::KeyUp) return;
        for (int position : echoKeys)
            if (position >= 0 && event.code == position) figures.KeyCame();
    };

    std::unique_ptr<zulan::replay::RecordingHost> recorder;
    zulan::Host* top = role == zulan::net::Role::Player ? static_cast<zulan::Host*>(&echo) : &replay;
    if (!options.record.empty()) {
        recorder = std::make_unique<zulan::replay::RecordingHost>(*top, playerPlaces.PathOf(options.record));
        if (!recorder->Start(header, error)) {
            std::fprintf(stderr, "zulan: cannot record: %s\n", error.c_str());
            return ExitFailure;
        }
        top = recorder.get();
    }
    // The host's own PC: its command line, its mouse and its pause on a lost keyboard.
    zulan::MachineOptions pc = PcFor(options, nullptr, header.commandLine, nullptr);
    pc.mouse = header.mouse;
    pc.pauseOnFocusLoss = header.pauseOnFocusLoss;
    zulan::Machine machine(*top, pc);
    auto z = zulan::MakeZulan(machine);
    z->places = places;
    z->computers.SetKinds(PlayersOfReplay(header.commandLine));
    if (header.seed) z->platform.random.Seed(*header.seed);
    BothObservers observers;
    observers.first = &replay;
    observers.second = recorder.get();
    z->platform.observer = &observers;
    replay.SetStateDigest([&z] { return zulan::GameStateDigest(*z); });
    if (recorder) recorder->SetStateDigest([&z] { return zulan::GameStateDigest(*z); });

    int status = ExitNormal;
    try {
        try {
            zulan::RunGame(*z);
        } catch (const zulan::QuitRequest&) {
        }
        replay.Finish();
        SayNetLine("the host at " + session.HostAddress() + " has left: its game ended at frame " +
                   std::to_string(replay.Frames()) + ", final checkpoint " +
                   CheckpointText(replay.LastCheckpoint()) + "; all " + std::to_string(replay.CheckpointsMatched()) +
                   " checkpoints matched");
    } catch (const zulan::replay::ReplayStopped& stop) {
        std::fprintf(stop.status == 0 ? stdout : stderr, "zulan: %s\n", stop.message.c_str());
        status = stop.status;
    }
    if (recorder && !recorder->Finish(error)) {
        if (!error.empty())
            std::fprintf(stderr, "zulan: the replay %s was not saved: %s\n", options.record.c_str(), error.c_str());
        status = ExitFailure;
    }
    if (role == zulan::net::Role::Player) SayNetLine(figures.Line());
    session.Leave();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    zulan::CommandLineOptions options;
    std::string error;
    if (!zulan::ParseCommandLine(words, options, error)) {
        std::fprintf(stderr, "zulan: %s\n%s", error.c_str(), zulan::UsageText().c_str());
        return zulan::ExitBadCommandLine;
    }
    if (options.help) {
        std::fputs(zulan::UsageText().c_str(), stdout);
        return ExitNormal;
    }
    if (options.version) {
        std::printf("Zulan v%s %s\n", zulan::VersionText, zulan::CreditLine);
        return ExitNormal;
    }
    zulan::Places places;
    places.archiveDirectory = ArchiveDirectory(argc > 0 ? argv[0] : nullptr);
    if (options.userDir) {
        places.playerDirectory = UserFolder();
        if (places.playerDirectory.empty()) return ExitFailure;
    }

    try {
        if (!options.replay.empty()) {
            const int status = Replay(options, places);
            // The scratch directory has gone; the program ends as the signal would have ended it.
            zulan::EndByCaughtSignal();
            return status;
        }
        if (!options.join.empty() || !options.watch.empty()) {
            const int status = options.join.empty()
                                   ? JoinGame(options, places, options.watch, zulan::net::Role::Watcher)
                                   : JoinGame(options, places, options.join, zulan::net::Role::Player);
            // As after a replay: the scratch directory has gone, and the signal ends the program.
            zulan::EndByCaughtSignal();
            return status;
        }
        if (!options.record.empty() || options.hostPort) return RecordOrHost(options, places);
        std::optional<KeptWindow> window;
        if (!options.headless) window.emplace(places, options, true);
        std::unique_ptr<zulan::Host> host = MakeHost(options, places, window ? &*window : nullptr);
        zulan::Machine machine(*host, PcFor(options, window ? &*window : nullptr, options.gameWords));
        auto z = zulan::MakeZulan(machine);
        z->places = places;
        z->computers.SetKinds(StartPlayers(options, window ? &*window : nullptr));
        if (options.seed) z->platform.random.Seed(*options.seed);
        const int status = zulan::RunGame(*z);
        if (window) window->RunEnded(*host, *z);
        return status;
    } catch (const zulan::ProgramExit& exit) {
        return exit.status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zulan: %s\n", e.what());
        return ExitFailure;
    }
}
