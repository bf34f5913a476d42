// Fingerprint state and atomic file writing for the asset generator.
#include "fingerprint.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;

namespace assetgen {

// FNV-1a style: XOR each byte in, then multiply modulo 2^64. Empty input returns the seed, and
// passing an earlier result as the seed continues that hash.
uint64_t hashBytes(std::string_view bytes, uint64_t seed) {
    uint64_t h = seed;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Fills from the lowest digit backwards and keeps leading zeros, so 255 gives "00000000000000ff".
std::string hashText(uint64_t hash) {
    char buf[17];
    static const char* digits = "0123456789abcdef";
    for (int i = 15; i >= 0; --i) {
        buf[i] = digits[hash & 15];
        hash >>= 4;
    }
    buf[16] = 0;
    return buf;
}

namespace {
const char* kTemporaryMark = ".assetgen-tmp-";
}

// Staying in the target's folder keeps the later rename on one filesystem. The process id
// separates runs and the atomic counter separates threads.
std::string temporaryNameFor(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    fs::path p(path);
    std::ostringstream name;
    name << kTemporaryMark << getpid() << "-" << counter++ << "-" << p.filename().string();
    return (p.parent_path() / name.str()).string();
}

void commitTemporary(const std::string& temporary, const std::string& path) {
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        throw std::runtime_error("cannot move " + temporary + " to " + path);
    }
}

void writeFileAtomically(const std::string& path, std::string_view bytes) {
    std::string temporary = temporaryNameFor(path);
    {
        std::ofstream out(temporary, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        // The flush above brings buffered write errors out here, before the rename could replace a
        // good file.
        if (!out) {
            out.close();
            std::error_code ec;
            fs::remove(temporary, ec);
            throw std::runtime_error("cannot write " + path);
        }
    }
    commitTemporary(temporary, path);
}

// Matches the prefix whatever the process id, so call it before any worker creates temporaries.
void removeStaleTemporaries(const std::string& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().filename().string().rfind(kTemporaryMark, 0) == 0)
            fs::remove(entry.path(), ec);
    }
}

// path_ is declared before outDir_, so it is built before outDir is moved from.
FingerprintStore::FingerprintStore(std::string outDir)
    : path_(outDir + "/.assetgen-state"), outDir_(std::move(outDir)) {}

// A missing state file leaves the map empty, which makes every output count as out of date. Lines
// without a tab are skipped.
void FingerprintStore::load() {
    entries_.clear();
    std::ifstream in(path_);
    std::string line;
    while (std::getline(in, line)) {
        size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        entries_[line.substr(tab + 1)] = line.substr(0, tab);
    }
}

void FingerprintStore::save() const {
    std::ostringstream out;
    for (const auto& [name, fingerprint] : entries_)
        out << fingerprint << '\t' << name << '\n';
    writeFileAtomically(path_, out.str());
}

// A matching fingerprint is not enough: a deleted output must be made again. The file's contents
// are not compared.
bool FingerprintStore::upToDate(const std::string& name, const std::string& fingerprint) const {
    auto it = entries_.find(name);
    if (it == entries_.end() || it->second != fingerprint) return false;
    std::error_code ec;
    return fs::is_regular_file(fs::path(outDir_) / name, ec);
}

void FingerprintStore::set(const std::string& name, const std::string& fingerprint) {
    entries_[name] = fingerprint;
}

void FingerprintStore::forget(const std::string& name) {
    entries_.erase(name);
}

}  // namespace assetgen
