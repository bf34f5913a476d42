// settings_fuzzer.cpp - the settings-file reader.
//
// Any bytes as the settings file: the store either reads it or starts empty
// with one warning (the file kept aside). What it does read must survive a
// flush into a new file and a second read unchanged, and a flush over the
// same file (what it could not read kept as it was) must read back unchanged. An input that starts
// with byte 1 is a body whose checksum line is added here, so mutations reach the line reader
// behind the checksum too.
#include <unistd.h>  // getpid

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/log.h"
#include "engine/settings.h"

namespace {

std::string scratchFolder() {
    // Memory-backed when the system has it: the reader is what is tested, not the disk.
    std::FILE* probe = std::fopen("/dev/shm/.tidytot-probe", "w");
    if (probe) {
        std::fclose(probe);
        std::remove("/dev/shm/.tidytot-probe");
        return "/dev/shm";
    }
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

const std::string& pathFor(const char* which) {
    static const std::string base =
        scratchFolder() + "/tidytot-settings-fuzz-" + std::to_string(::getpid());
    static std::string paths[2] = {base + ".in", base + ".out"};
    return paths[which[0] == 'o'];
}

int warnings = 0;

// The copies of unreadable inputs the store keeps aside.
void removeKeptAside(const std::string& path) {
    const std::filesystem::path file(path);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), ec))
        if (entry.path().filename().string().rfind(file.filename().string() + ".unreadable-", 0) ==
            0)
            std::filesystem::remove(entry.path(), ec);
}

bool sameEntries(const std::vector<engine::SettingsStore::Entry>& a,
                 const std::vector<engine::SettingsStore::Entry>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].key != b[i].key || a[i].type != b[i].type || a[i].value != b[i].value)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int sink = engine::addLogSink([](std::string_view) { ++warnings; });
    (void)sink;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!bytes.empty() && bytes[0] == '\x01') {
        bytes.erase(0, 1);
        uint32_t hash = 2166136261u;  // FNV-1a, as the file format says
        for (unsigned char c : bytes)
            hash = (hash ^ c) * 16777619u;
        char line[32];
        std::snprintf(line, sizeof line, "checksum %08x\n", hash);
        bytes += line;
    }
    const std::string& in = pathFor("in");
    std::FILE* file = std::fopen(in.c_str(), "wb");
    if (!file) std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        std::abort();
    std::fclose(file);

    warnings = 0;
    engine::SettingsStore read(in);
    read.load();
    removeKeptAside(in);
    const auto entries = read.entries();
    if (warnings > 1) std::abort();                       // one line at most
    if (warnings == 1 && !entries.empty()) std::abort();  // corrupt reads as empty
    if (entries.empty()) return 0;

    std::remove(pathFor("out").c_str());
    engine::SettingsStore copy(pathFor("out"));
    for (const auto& e : entries) {
        if (e.key.empty()) std::abort();
        if (e.type == engine::SettingsStore::Type::Bool)
            copy.setBool(e.key, e.value != 0);
        else
            copy.setInt(e.key, e.value);
    }
    if (!copy.flush()) std::abort();
    engine::SettingsStore again(pathFor("out"));
    again.load();
    if (!sameEntries(again.entries(), entries)) std::abort();

    if (!read.flush()) std::abort();
    engine::SettingsStore rewritten(in);
    rewritten.load();
    if (warnings != 0 || !sameEntries(rewritten.entries(), entries)) std::abort();
    return 0;
}
