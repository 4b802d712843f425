// zulan-pack: makes the game's data archive "zulan.dat" from the sources in assets/, and packs,
// lists, unpacks, checks and previews archives.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "archive.h"
#include "build.h"
#include "checks.h"
#include "icons.h"
#include "previews.h"

namespace zpack {

namespace {

// Front end of the packer: main takes the first word of the command line as the command and hands
// the words after it to the function for that command, which checks their number itself and
// returns the exit status. Archives are read, sorted, checked and written as whole objects in
// memory, with the real work left to the headers included above. Failures travel as exceptions to
// the handlers at the end of main, so the functions carry on after a Fail line as if its condition
// could not hold.
const char* Usage =
    "usage:\n"
    "  zulan-pack build ASSETS ARCHIVE [--previews DIR] [--members DIR] [--quiet]\n"
    "      make every member from the sources in ASSETS (see ASSETS/members.txt), check\n"
    "      them against what the game needs and write the archive; --members also writes\n"
    "      each member as a file, --previews writes BMP pictures in the game's colours\n"
    "  zulan-pack pack FOLDER ARCHIVE [--header-block]\n"
    "      an archive of the files in FOLDER, one member each, named after the file\n"
    "  zulan-pack list ARCHIVE             member names and sizes\n"
    "  zulan-pack extract ARCHIVE FOLDER   every member as a file in FOLDER\n"
    "  zulan-pack check ARCHIVE            does the game find all it needs?\n"
    "  zulan-pack preview ARCHIVE DIR      BMP previews of the archive's pictures\n"
    "  zulan-pack icons ASSETS DIR [SIZE...]\n"
    "      the desktop icon from the game's pictures, as DIR/SIZExSIZE/apps/zulan.png for\n"
    "      each SIZE (whole multiples of 16; default 16 32 48 64 128 256)\n"
    "  zulan-pack window-icon ASSETS FILE\n"
    "      the same icon as C++ pixels for the game's window, built into the game\n";

// Compares the names byte by byte; members with equal names keep the order they had. Build and
// Pack both sort, so the order in the archive depends on the names alone.
void SortByName(Archive& archive) {
    std::stable_sort(archive.members.begin(), archive.members.end(),
                     [](const ArchiveMember& a, const ArchiveMember& b) { return a.name < b.name; });
}

Archive Load(const std::string& path) { return ReadArchive(ReadFileBytes(path), path); }

void Report(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
}

// Holds the finished archive in memory and reads it back before the first file is written, so a
// failed check leaves an earlier ARCHIVE as it was.
int Build(const std::vector<std::string>& args) {
    if (args.size() < 2) Fail(Usage);
    fs::path previews, members;
    bool quiet = false;
    // Options start at word 2, after ASSETS and ARCHIVE. An option that takes a folder but stands
    // last, as in "build a b --previews", fails its i + 1 test, matches nothing further down and
    // ends in the usage text.
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--previews" && i + 1 < args.size()) previews = args[++i];
        else if (args[i] == "--members" && i + 1 < args.size()) members = args[++i];
        else if (args[i] == "--quiet") quiet = true;
        else Fail(Usage);
    }
    Archive archive = BuildMembers(args[0]);
    SortByName(archive);
    Bytes bytes = WriteArchive(archive);
    // Checked as the game will read it, before anything is written.
    Archive written = ReadArchive(bytes, args[1]);
    std::vector<std::string> report = CheckArchive(written);
    WriteFileBytes(args[1], bytes);
    // Taken from the archive as read back, so these files show what a reader of the archive gets,
    // not what went into it.
    if (!members.empty())
        for (const ArchiveMember& m : written.members) WriteFileBytes(members / ToLower(m.name), m.data);
    if (!previews.empty()) WritePreviews(written, previews);
    if (!quiet) {
        std::printf("%s: %zu members, %zu bytes\n", args[1].c_str(), written.members.size(), bytes.size());
        Report(report);
    }
    return 0;
}

// Packs whatever the folder holds without CheckArchive, so an archive with only a few members can
// be made too.
int Pack(const std::vector<std::string>& args) {
    if (args.size() < 2 || args.size() > 3 || (args.size() == 3 && args[2] != "--header-block")) Fail(Usage);
    Archive archive;
    archive.hasHeaderBlock = args.size() == 3;
    // Filled with zeros in both cases; only the flag above tells the two forms apart.
    archive.headerBlock.assign(HeaderBlockBytes, 0);
    for (const auto& entry : fs::directory_iterator(args[0])) {
        // Subfolders are passed over and not searched.
        if (!entry.is_regular_file()) continue;
        ArchiveMember member;
        member.name = MemberName(entry.path().filename().string());
        member.data = ReadFileBytes(entry.path());
        archive.members.push_back(std::move(member));
    }
    // A directory iterator gives its entries in no fixed order; without the sort the same folder
    // could yield different archives.
    SortByName(archive);
    WriteFileBytes(args[1], WriteArchive(archive));
    return 0;
}

int List(const std::vector<std::string>& args) {
    if (args.size() != 1) Fail(Usage);
    Archive archive = Load(args[0]);
    size_t total = 0;
    for (const ArchiveMember& m : archive.members) {
        std::printf("%-13s %8zu\n", m.name.c_str(), m.data.size());
        // Adds up the contents alone, so the sum leaves out what the archive spends on names and
        // sizes.
        total += m.data.size();
    }
    std::printf("%zu members, %zu bytes of data\n", archive.members.size(), total);
    return 0;
}

int Extract(const std::vector<std::string>& args) {
    if (args.size() != 2) Fail(Usage);
    Archive archive = Load(args[0]);
    fs::create_directories(args[1]);
    for (const ArchiveMember& m : archive.members) {
        std::string name = ToLower(m.name);
        // The name becomes part of a path, and one with a separator or made of dots would point
        // outside the folder. The test runs member by member, so those before a refused one are
        // already written.
        if (name == "." || name == ".." || name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
            Fail("member " + m.name + " cannot be a file name");
        WriteFileBytes(fs::path(args[1]) / name, m.data);
    }
    return 0;
}

int Check(const std::vector<std::string>& args) {
    if (args.size() != 1) Fail(Usage);
    // A problem leaves by exception, so the line below is printed only when the check has
    // returned.
    Report(CheckArchive(Load(args[0])));
    std::printf("%s: the game finds everything it needs\n", args[0].c_str());
    return 0;
}

int Preview(const std::vector<std::string>& args) {
    if (args.size() != 2) Fail(Usage);
    Archive archive = Load(args[0]);
    // Called for its failure alone: the report is dropped, and previews are drawn only from an
    // archive that passed.
    CheckArchive(archive);
    WritePreviews(archive, args[1]);
    return 0;
}

int Icons(const std::vector<std::string>& args) {
    if (args.size() < 2) Fail(Usage);
    std::vector<int> sizes;
    for (size_t i = 2; i < args.size(); ++i) sizes.push_back(ParseNumber(args[i], "command line", 0));
    // Without sizes on the command line these are used; each is a whole multiple of the 16-pixel
    // drawing, 48 being 3 x 16.
    if (sizes.empty()) sizes = {16, 32, 48, 64, 128, 256};
    WriteIcons(args[0], args[1], sizes);
    return 0;
}

}  // namespace

}  // namespace zpack

// Exit status 0 means done, 1 a failure and 2 a missing or unknown command. A known command with
// the wrong arguments counts as a failure, because it reports the usage text through Fail.
int main(int argc, char** argv) {
    using namespace zpack;
    if (argc < 2) {
        std::fputs(Usage, stderr);
        return 2;
    }
    std::string command = argv[1];
    // Skips the program name and the command, so args[0] is the first word after the command; with
    // no such word the list is empty.
    std::vector<std::string> args(argv + 2, argv + argc);
    try {
        if (command == "build") return Build(args);
        if (command == "pack") return Pack(args);
        if (command == "list") return List(args);
        if (command == "extract") return Extract(args);
        if (command == "check") return Check(args);
        if (command == "preview") return Preview(args);
        if (command == "icons") return Icons(args);
        if (command == "window-icon") {
            if (args.size() != 2) Fail(Usage);
            WriteWindowIcon(args[0], args[1]);
            return 0;
        }
        if (command == "help" || command == "--help" || command == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        }
        std::fputs(Usage, stderr);
        return 2;
    } catch (const PackError& e) {
        std::fprintf(stderr, "zulan-pack: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        // Catches what the standard library throws, such as a file system error from
        // create_directories, and reports it in the same form.
        std::fprintf(stderr, "zulan-pack: %s\n", e.what());
        return 1;
    }
}
