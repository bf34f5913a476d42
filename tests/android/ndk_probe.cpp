// ndk_probe: run by the simulated Android build. It reads PNGs and a property
// list through the engine and writes and reads a zip with libzip, all linked
// from the libraries built from the pinned sources, and checks that headers
// and libraries are the pinned versions. Prints "OK ..." or "FAIL: ..." lines.
#include <libdeflate.h>
#include <png.h>
#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/plist.h"

namespace {

// Counted over the whole run; main turns anything above zero into exit code 1.
int failures = 0;

// Reports a failed check and goes on, so one run can show several failures. A caller that cannot
// continue must return by itself, as checkZip does without an archive.
void check(bool ok, const std::string& what) {
    if (ok) return;
    std::printf("FAIL: %s\n", what.c_str());
    ++failures;
}

// Compares the header macros with the pins and, for libpng and libzip, also what the linked
// library reports at run time. A pinned header beside a library of another version passes the
// first comparison and fails the second.
void checkVersions() {
    check(std::string(PNG_LIBPNG_VER_STRING) == PINNED_LIBPNG,
          std::string("png.h is libpng ") + PNG_LIBPNG_VER_STRING + ", pinned " + PINNED_LIBPNG);
    check(std::string(png_get_libpng_ver(nullptr)) == PINNED_LIBPNG,
          std::string("linked libpng is ") + png_get_libpng_ver(nullptr));
    // The macro is one number: the thousands are the major version, the next two digits the minor.
    // The last digit is dropped, so the pin must have the form major.minor.
    const std::string pugixml =
        std::to_string(PUGIXML_VERSION / 1000) + "." + std::to_string(PUGIXML_VERSION % 1000 / 10);
    check(pugixml == PINNED_PUGIXML, "pugixml.hpp is pugixml " + pugixml);
    check(std::string(LIBDEFLATE_VERSION_STRING) == PINNED_LIBDEFLATE,
          std::string("libdeflate.h is libdeflate ") + LIBDEFLATE_VERSION_STRING);
    check(std::string(LIBZIP_VERSION) == PINNED_LIBZIP,
          std::string("zipconf.h is libzip ") + LIBZIP_VERSION);
    check(std::string(zip_libzip_version()) == PINNED_LIBZIP,
          std::string("linked libzip is ") + zip_libzip_version());
}

// A picture the plain decoder (libdeflate) reads and one only libpng reads.
void checkPictures() {
    const int width = 5, height = 3;
    std::vector<uint8_t> rgba(width * height * 4), gray(width * height);
    // The cast keeps the low eight bits: byte 7 is 7 * 37 + 11 = 270, stored as 14. Alpha varies
    // like the colours (the first is 122), so a decoder that lost it would fail.
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<uint8_t>(i * 37 + 11);
    for (size_t i = 0; i < gray.size(); ++i)
        gray[i] = static_cast<uint8_t>(i * 53 + 7);

    struct Case {
        const char* name;
        png_uint_32 format;
        const std::vector<uint8_t>& pixels;
    };
    for (const Case& c :
         {Case{"RGBA", PNG_FORMAT_RGBA, rgba}, Case{"gray", PNG_FORMAT_GRAY, gray}}) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = width;
        image.height = height;
        image.format = c.format;
        png_alloc_size_t size = 0;
        std::vector<uint8_t> file;
        // First pass without a buffer: it only sets size to the bytes needed. A row stride of 0
        // means tightly packed rows.
        bool written = png_image_write_get_memory_size(image, size, 0, c.pixels.data(), 0, nullptr);
        if (written) {
            file.resize(size);
            written = png_image_write_to_memory(&image, file.data(), &size, 0, c.pixels.data(), 0,
                                                nullptr) != 0;
        }
        check(written, std::string("libpng writes the ") + c.name + " picture");
        engine::Image decoded;
        std::string error;
        check(engine::decodePng(file, decoded, &error),
              std::string("engine reads the ") + c.name + " picture: " + error);
        bool same = decoded.width == width && decoded.height == height;
        // Testing same first keeps a picture of the wrong size from being indexed by the expected
        // one.
        for (int i = 0; same && i < width * height; ++i) {
            for (int k = 0; k < 4; ++k) {
                // The engine returns RGBA for both pictures: gray 7 must come back as 7, 7, 7,
                // 255.
                const uint8_t want = c.format == PNG_FORMAT_RGBA ? rgba[i * 4 + k]
                                     : k == 3                    ? 255
                                                                 : gray[i];
                same = same && decoded.rgba[i * 4 + k] == want;
            }
        }
        check(same, std::string("the ") + c.name + " picture reads back as written");
    }
}

void checkPlist() {
    std::string error;
    const auto plist = engine::parsePlist(
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>name</key><string>shelf</string>"
        "<key>books</key><integer>7</integer></dict></plist>",
        &error);
    // A failed parse stops at the first operand, so nothing is read through an empty result.
    check(plist && plist->string("name") == "shelf" && plist->number("books") == 7,
          "engine reads a property list: " + error);
}

// A zip with a stored and a deflated entry, as Android's packager writes them.
void checkZip(const std::string& path) {
    // libzip does not copy these bytes and reads them in zip_close, so both strings must live
    // until then.
    const std::string stored = "stored entry", deflated(4000, 'a');
    int code = 0;
    zip_t* out = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    check(out != nullptr, "libzip creates " + path);
    if (!out) return;
    const struct {
        const char* name;
        const std::string& text;
        int32_t method;
    } entries[] = {{"stored.txt", stored, ZIP_CM_STORE},
                   {"deflated.txt", deflated, ZIP_CM_DEFLATE}};
    for (const auto& e : entries) {
        zip_source_t* source = zip_source_buffer(out, e.text.data(), e.text.size(), 0);
        const zip_int64_t index = zip_file_add(out, e.name, source, ZIP_FL_OVERWRITE);
        // The compression method is set only for a valid index; the last 0 asks for the default
        // level.
        check(index >= 0 && zip_set_file_compression(out, index, e.method, 0) == 0,
              std::string("libzip adds ") + e.name);
    }
    // The entries are compressed and written to the file here, not when they are added.
    check(zip_close(out) == 0, "libzip writes " + path);

    zip_t* in = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    check(in != nullptr, "libzip opens " + path);
    if (!in) return;
    for (const auto& e : entries) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        const bool found = zip_stat(in, e.name, 0, &stat) == 0;
        check(found && stat.comp_method == e.method, std::string(e.name) + " keeps its method");
        // stat.size is used only when the entry was found; otherwise the text stays empty and the
        // comparison below fails.
        std::string text(found ? stat.size : 0, '\0');
        zip_file_t* file = zip_fopen(in, e.name, 0);
        // An entry that cannot be opened gives -1, which no text length equals.
        const zip_int64_t read = file ? zip_fread(file, text.data(), text.size()) : -1;
        if (file) zip_fclose(file);
        check(read == static_cast<zip_int64_t>(e.text.size()) && text == e.text,
              std::string(e.name) + " reads back as written");
    }
    // The archive was opened for reading, so it is closed without writing.
    zip_discard(in);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::printf("FAIL: usage: ndk_probe SCRATCH_ZIP\n");
        return 2;
    }
    checkVersions();
    checkPictures();
    checkPlist();
    checkZip(argv[1]);
    if (failures) return 1;
    // Reached only when no check failed. The libpng, libzip and zlib versions come from the linked
    // libraries, the other two from compile-time strings.
    std::printf("OK libpng %s, pugixml %s, libdeflate %s, libzip %s, zlib %s\n",
                png_get_libpng_ver(nullptr), PINNED_PUGIXML, LIBDEFLATE_VERSION_STRING,
                zip_libzip_version(), zlibVersion());
    return 0;
}
