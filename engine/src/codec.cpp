// codec.cpp - base64 decoding and zlib/gzip inflation.
#include "engine/codec.h"

#include <zlib.h>  // inflate

#include <algorithm>
#include <array>

namespace engine {
namespace {

// Turns base64 text into bytes and back, and inflates gzip or zlib data up to a size the caller
// sets. Decoding looks each character up in a table built at compile time, where negative entries
// mark what is not a symbol. Decoding and inflating report failure as nullopt, never as partial
// output, and no state is kept between calls.
constexpr int8_t kInvalid = -1;
constexpr int8_t kSkip = -2;

constexpr std::array<int8_t, 256> makeBase64Table() {
    std::array<int8_t, 256> table{};
    for (auto& entry : table)
        entry = kInvalid;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        table[static_cast<uint8_t>(alphabet[i])] = static_cast<int8_t>(i);
    for (char blank : {' ', '\t', '\n', '\r', '\f', '\v'})
        table[static_cast<uint8_t>(blank)] = kSkip;
    return table;
}
constexpr auto kBase64Table = makeBase64Table();

}  // namespace

std::optional<std::vector<uint8_t>> decodeBase64(std::string_view text) {
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3 + 3);
    // Holds the bits not yet written out, fewer than 8 between symbols. For "TWE=", T (19) and W
    // (22) make the 12 bits 1238: the top 8 give 77, 'M', and 6 stays in the low 4. E (4) makes 6
    // * 64 + 4 = 388, whose top 8 of 10 bits give 97, 'a'.
    uint32_t bits = 0;
    int bitCount = 0;
    int symbols = 0;
    bool padding = false;
    for (char c : text) {
        if (c == '=') {
            padding = true;
            continue;
        }
        int8_t value = kBase64Table[static_cast<uint8_t>(c)];
        // Tested before the padding rule, so line breaks after the final '=' are accepted.
        if (value == kSkip) continue;
        if (value == kInvalid || padding) return std::nullopt;  // data after padding is corrupt
        bits = (bits << 6) | static_cast<uint32_t>(value);
        bitCount += 6;
        ++symbols;
        if (bitCount >= 8) {
            bitCount -= 8;
            out.push_back(static_cast<uint8_t>(bits >> bitCount));
            bits &= (1u << bitCount) - 1;
        }
    }
    // Two or three symbols left over give one or two bytes, so text without its padding still
    // decodes.
    if (symbols % 4 == 1) return std::nullopt;  // one symbol cannot make a byte
    return out;
}

// Looks at two bytes only, so a match is a hint, not proof that the data inflates. For 78 9c the
// low nibble is 8, the high one 7, and 0x789c = 30876 = 31 * 996.
bool looksCompressed(std::span<const uint8_t> bytes) {
    if (bytes.size() < 2) return false;
    if (bytes[0] == 0x1f && bytes[1] == 0x8b) return true;  // gzip
    // zlib: deflate method, window <= 32K, header checksum
    return (bytes[0] & 0x0f) == 8 && (bytes[0] >> 4) <= 7 && ((bytes[0] << 8) | bytes[1]) % 31 == 0;
}

std::optional<std::vector<uint8_t>> inflateGzipOrZlib(std::span<const uint8_t> packed,
                                                      size_t maxOutput) {
    z_stream stream{};
    // 15 + 32: largest window, detect gzip or zlib from the header.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) return std::nullopt;
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());

    // One byte beyond the cap tells "exactly at the cap" from "over it".
    const size_t limit = maxOutput + 1;
    std::vector<uint8_t> out;
    out.resize(std::min(limit, std::max<size_t>(packed.size() * 4, 4096)));
    int status = Z_OK;
    while (true) {
        // Grows only when full. With a small input and a cap of 10000 the sizes run 4096, 8192,
        // 10001.
        if (stream.total_out == out.size()) {
            if (out.size() >= limit) break;  // over the cap
            out.resize(std::min(limit, out.size() * 2));
        }
        // Resizing may move the buffer, so the output pointer is worked out again on each pass.
        stream.next_out = out.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
        status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) break;
        if (status != Z_OK) break;  // Z_BUF_ERROR here means truncated input
        if (stream.avail_in == 0 && stream.avail_out != 0) {
            status = Z_DATA_ERROR;  // input ended before the stream did
            break;
        }
    }
    size_t produced = stream.total_out;
    inflateEnd(&stream);
    // Leaving the loop at the cap keeps status at Z_OK, so that case is refused here along with
    // damaged input.
    if (status != Z_STREAM_END || produced > maxOutput) return std::nullopt;
    out.resize(produced);
    return out;
}

std::string encodeBase64(std::span<const uint8_t> bytes, size_t lineLength) {
    static const char* alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4 + (lineLength ? bytes.size() / lineLength + 1 : 0));
    size_t column = 0;
    auto put = [&](char c) {
        out += c;
        // Padding counts towards the line length too; a length of 0 gives one unbroken line.
        if (lineLength && ++column == lineLength) {
            out += '\n';
            column = 0;
        }
    };
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Missing bytes stay zero: "Ma" becomes 0x4d6100, giving T, W, E and then '=' for the
        // absent third byte.
        uint32_t chunk = uint32_t{bytes[i]} << 16;
        if (i + 1 < bytes.size()) chunk |= uint32_t{bytes[i + 1]} << 8;
        if (i + 2 < bytes.size()) chunk |= bytes[i + 2];
        put(alphabet[chunk >> 18]);
        put(alphabet[(chunk >> 12) & 63]);
        put(i + 1 < bytes.size() ? alphabet[(chunk >> 6) & 63] : '=');
        put(i + 2 < bytes.size() ? alphabet[chunk & 63] : '=');
    }
    return out;
}

}  // namespace engine
