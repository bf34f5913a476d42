// codec.h - base64 decoding and encoding, and zlib/gzip inflation for embedded data.
//
// Used for the base64 + gzip textures embedded in particle files and for the
// data fields of property lists. Depends on zlib.
//
//   auto packed = engine::decodeBase64(text);          // whitespace is skipped
//   if (packed) auto raw = engine::inflateGzipOrZlib(*packed);
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Standard alphabet, '=' padding optional; spaces, tabs and newlines are ignored.
// Any other character, or a dangling single character, gives nullopt.
std::optional<std::vector<uint8_t>> decodeBase64(std::string_view text);
// Standard alphabet with '=' padding; a newline after every lineLength characters
// when lineLength > 0 (as property-list data is often written).
std::string encodeBase64(std::span<const uint8_t> bytes, size_t lineLength = 0);

// Guards against decompression bombs: output above this size is refused.
inline constexpr size_t kMaxInflatedSize = 64u * 1024u * 1024u;

// Inflates a gzip or zlib stream (the header says which). Returns nullopt on a
// corrupt or truncated stream or when the output would exceed maxOutput.
std::optional<std::vector<uint8_t>> inflateGzipOrZlib(std::span<const uint8_t> packed,
                                                      size_t maxOutput = kMaxInflatedSize);

// True when the bytes start like a gzip or zlib stream.
bool looksCompressed(std::span<const uint8_t> bytes);

}  // namespace engine
