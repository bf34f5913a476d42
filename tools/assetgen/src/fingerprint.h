// Fingerprints of generated files: a 64-bit hash of everything an output is
// made from, kept per output in a state file inside the output folder, so that
// a later run regenerates only the outputs whose inputs changed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace assetgen {

uint64_t hashBytes(std::string_view bytes, uint64_t seed = 1469598103934665603ull);
std::string hashText(uint64_t hash);

// name -> fingerprint, read from and written to "<out>/.assetgen-state".
class FingerprintStore {
  public:
    explicit FingerprintStore(std::string outDir);
    void load();
    // Writes the state atomically (temporary file, then rename).
    void save() const;
    bool upToDate(const std::string& name, const std::string& fingerprint) const;
    void set(const std::string& name, const std::string& fingerprint);
    void forget(const std::string& name);
    const std::map<std::string, std::string>& entries() const { return entries_; }

  private:
    std::string path_;
    std::string outDir_;
    std::map<std::string, std::string> entries_;
};

// Writes `bytes` to `path` through a temporary file in the same folder and a
// rename, so that a reader never sees a half-written file.
void writeFileAtomically(const std::string& path, std::string_view bytes);
// A temporary name next to `path`, unique per thread; removed by the caller.
std::string temporaryNameFor(const std::string& path);
// Moves a finished temporary file into place.
void commitTemporary(const std::string& temporary, const std::string& path);
// Removes temporary files that an interrupted run left in `dir`.
void removeStaleTemporaries(const std::string& dir);

}  // namespace assetgen
