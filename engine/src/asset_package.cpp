// asset_package.cpp - the assets/ folder of a zip, read through libzip.
#include "asset_package.h"

#include <zip.h>

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

// Lists the files under the asset folder of a zip once, at opening, and then serves reads by entry
// index from that list. The handle that did the listing becomes the first idle one. A read borrows
// a handle under the mutex, inflates without holding it and gives the handle back, so reads on
// several threads can run side by side. The list does not change after opening, which is why
// lookups take no lock.
void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// The text belongs to the error object, so it is copied into a string before zip_error_fini
// releases it.
std::string libzipReason(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// Opened read-only with libzip's consistency checks: a truncated or patched
// directory is refused here rather than met entry by entry.
zip_t* openZip(const std::string& file, std::string* error) {
    int code = 0;
    zip_t* handle = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!handle) setError(error, libzipReason(code));
    return handle;
}

}  // namespace

std::shared_ptr<AssetPackage> AssetPackage::open(const std::string& file, std::string* error) {
    zip_t* handle = openZip(file, error);
    if (!handle) return nullptr;
    std::shared_ptr<AssetPackage> package(new AssetPackage(file));
    const size_t prefix = std::strlen(kAssetFolder);
    const zip_int64_t count = zip_get_num_entries(handle, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(handle, static_cast<zip_uint64_t>(i), 0, &stat) != 0) continue;
        // Without a size the budget check in read() would have nothing to go by, so such an entry
        // is left out and counts as absent.
        if (!(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE)) continue;
        // The key drops the folder: "assets/fonts/a.fnt" is listed as "fonts/a.fnt". If a name
        // occurs twice, the later entry wins.
        const std::string name = stat.name;
        // Folder entries end in '/'; only files are assets.
        if (name.size() <= prefix || name.compare(0, prefix, kAssetFolder) != 0 ||
            name.back() == '/')
            continue;
        package->entries_[name.substr(prefix)] = {stat.index, stat.size};
    }
    // The handle is not in idle_ yet, so the destructor would not close it.
    if (package->entries_.empty()) {
        zip_discard(handle);
        setError(error, std::string("it holds no ") + kAssetFolder + " folder");
        return nullptr;
    }
    package->idle_.push_back(handle);
    return package;
}

// Closes idle handles only: a read must have returned its handle before the last shared_ptr goes.
AssetPackage::~AssetPackage() {
    for (zip_t* handle : idle_)
        zip_discard(handle);
}

zip_t* AssetPackage::borrowHandle(std::string* error) const {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!idle_.empty()) {
            zip_t* handle = idle_.back();
            idle_.pop_back();
            return handle;
        }
    }
    // Reached with the mutex released, so opening the zip does not hold up other readers.
    return openZip(file_, error);
}

void AssetPackage::returnHandle(zip_t* handle) const {
    std::lock_guard<std::mutex> lock(mutex_);
    idle_.push_back(handle);
}

bool AssetPackage::read(const std::string& name, size_t limit, uint64_t budget, const char* kind,
                        std::vector<uint8_t>& bytes, std::string* error) const {
    bytes.clear();
    auto found = entries_.find(name);
    if (found == entries_.end()) {
        setError(error, "no " + std::string(kAssetFolder) + name + " in " + file_);
        return false;
    }
    const Entry entry = found->second;
    // With an entry of 40 bytes, a limit of 100 gives 40, a limit of 16 gives 16 and a limit of 0
    // gives 40.
    const size_t wanted = limit ? std::min<uint64_t>(limit, entry.size) : entry.size;
    if (wanted > budget) {
        setError(error, std::string(kAssetFolder) + name + " inflates to " +
                            std::to_string(entry.size) + " bytes, more than the " +
                            std::to_string(budget) + " " + kind + " may take");
        return false;
    }
    zip_t* handle = borrowHandle(error);
    if (!handle) return false;
    bool ok = false;
    if (zip_file_t* file = zip_fopen_index(handle, entry.index, 0)) {
        bytes.resize(wanted);
        size_t got = 0;
        // zip_fread may return fewer bytes than asked for, so it is called until the buffer is
        // full or it stops.
        while (got < wanted) {
            const zip_int64_t n = zip_fread(file, bytes.data() + got, wanted - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        ok = got == wanted;
        // Reading past a whole entry's end makes libzip check its CRC and length.
        uint8_t beyond = 0;
        if (ok && wanted == entry.size) ok = zip_fread(file, &beyond, 1) == 0;
        if (!ok)
            setError(error, std::string(kAssetFolder) + name + " in " + file_ +
                                " is damaged: " + zip_file_strerror(file));
        zip_fclose(file);
    } else {
        setError(error, "cannot open " + std::string(kAssetFolder) + name + " in " + file_ + ": " +
                            zip_strerror(handle));
    }
    // A damaged entry does not spoil the handle for others, so it goes back on failure too.
    returnHandle(handle);
    if (!ok) bytes.clear();
    return ok;
}

}  // namespace engine
