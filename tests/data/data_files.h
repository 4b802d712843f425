#pragma once
// The game's data as the build made it: the archive beside the executable, its members read
// through the game's own resource code, and the packer that made it.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gfx/gfx_files.h"
#include "files/archive.h"

namespace zulan::datatest {

inline std::string ArchivePath() { return std::string(ZULAN_BINARY_DIR) + "/zulan.dat"; }
inline std::string AssetsPath() { return std::string(ZULAN_SOURCE_DIR) + "/assets"; }
inline std::string PackTool() { return std::string(ZULAN_BINARY_DIR) + "/zulan-pack"; }

// "name|<the built archive>", the way the game names a member.
inline std::string Resource(const std::string& name) { return name + "|" + ArchivePath(); }

// A member's bytes through OpenResource; empty when it cannot be opened.
inline std::string MemberBytes(const std::string& resource) {
    ResourceFile file;
    int32_t size = 0;
    int32_t first = OpenResource(CurrentDirectory(), resource, file, size);
    if (first < 0) return {};
    std::string data(static_cast<size_t>(size), '\0');
    if (file.ReadAt(first, data.data(), data.size()) != data.size()) return {};
    return data;
}

inline uint16_t Word(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

// Runs the packer; its standard output lands in `output`. Returns the exit status.
inline int RunPack(const std::string& arguments, std::string* output = nullptr) {
    std::string command = "\"" + PackTool() + "\" " + arguments + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    char buffer[512];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, got);
    int status = pclose(pipe);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace zulan::datatest
