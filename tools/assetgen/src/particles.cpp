// Writes particle definitions as XML property lists: integers as <integer>,
// the texture name as <string>, everything else as <real>.
#include "particles.h"

#include <sstream>

namespace assetgen {
namespace {

// Each source character is looked at once, so the ampersand of an entity just written is not
// escaped again: "a<b&c" becomes "a&lt;b&amp;c".
std::string escapeXml(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Looks the key up in the particleKeys() table; a key that is not there counts as not an integer
// and so is written as <real>.
bool isInteger(const std::string& key) {
    for (const ParticleKey& k : particleKeys())
        if (key == k.name) return k.integer;
    return false;
}

}  // namespace

std::string particlePlist(const ParticleDef& def) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        << "<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : def.keys) {
        out << "\t<key>" << key << "</key>\n";
        // The two text keys are tested first, so their values never reach std::stol, which throws
        // when a value does not start with a number.
        if (key == "textureFileName" || key == "configName")
            out << "\t<string>" << escapeXml(value) << "</string>\n";
        else if (isInteger(key))
            out << "\t<integer>" << std::stol(value) << "</integer>\n";
        else
            out << "\t<real>" << value << "</real>\n";
    }
    out << "</dict>\n</plist>\n";
    return out.str();
}

}  // namespace assetgen
