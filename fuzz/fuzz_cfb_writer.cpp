// The compound-file writer on arbitrary stream lists, read back by the
// strict reader. The input chooses, item by item, a path (segments from a
// small set of names, some equal but for letter case or past the 31 units a
// name holds, joined by "/", "\" or "//") and the data's length. A list
// whose paths conflict (a stream on the way to another, or a storage where a
// stream goes) must be refused; any other must give a file the strict reader
// opens, holding every stream with the data its last item gave.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/cfb.h"
#include "platform/cfb_writer.h"

namespace {

using namespace drel::platform;

const std::string kNames[] = {
    "A", "a", "BodyText", "bodytext", "Section0", "BinData", "BIN0001.png", "가나",
    std::string(31, 'L') + "1", std::string(31, 'L') + "2", "\x05HwpSummaryInformation", "Z",
};
const char* const kSeparators[] = {"/", "\\", "//"};

// How the writer compares names: the first 31 units (all names here are
// ASCII or Hangul of one unit each), ASCII letters upper-cased.
std::string canonical(const std::string& name) {
    std::string out;
    size_t kept = 0;
    for (size_t i = 0; i < name.size() && kept < 31;) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : 3;
        std::string piece = name.substr(i, len);
        if (len == 1 && c >= 'a' && c <= 'z') piece[0] = static_cast<char>(c - 'a' + 'A');
        out += piece;
        ++kept;
        i += len;
    }
    return out;
}

struct Reader {
    const uint8_t* p;
    size_t n;
    uint8_t byte() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    std::vector<std::string> paths;
    std::vector<std::vector<uint8_t>> datas;
    while (in.n > 0 && paths.size() < 24) {
        const uint8_t segments = 1 + in.byte() % 3;
        std::string path = in.byte() % 2 ? "/" : "";
        for (uint8_t s = 0; s < segments; ++s) {
            if (s > 0) path += kSeparators[in.byte() % 3];
            path += kNames[in.byte() % std::size(kNames)];
        }
        // Lengths around the mini-stream cutoff and sector sizes.
        const uint32_t length = (uint32_t(in.byte()) << 8 | in.byte()) % 9000;
        const uint8_t fill = in.byte();
        std::vector<uint8_t> bytes(length);
        for (uint32_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(fill + i * 7 + (i >> 9));
        paths.push_back(std::move(path));
        datas.push_back(std::move(bytes));
    }

    // What the file must hold: canonical path → stream data, or a conflict.
    enum class Kind { Storage, Stream };
    std::map<std::string, Kind> kinds;
    std::map<std::string, size_t> last_item;
    std::map<std::string, std::string> spelled;  // canonical → a path the reader finds
    bool conflict = false;
    for (size_t i = 0; i < paths.size() && !conflict; ++i) {
        std::string norm;
        for (char c : paths[i]) norm += c == '\\' ? '/' : c;
        std::vector<std::string> segs;
        for (const auto& seg : split_cfb_path(norm)) segs.emplace_back(seg);
        std::string key, readable;
        for (size_t k = 0; k < segs.size(); ++k) {
            key += "/" + canonical(segs[k]);
            readable += "/" + segs[k].substr(0, std::min<size_t>(segs[k].size(), 31));
            const Kind want = k + 1 == segs.size() ? Kind::Stream : Kind::Storage;
            auto [it, fresh] = kinds.try_emplace(key, want);
            if (!fresh && it->second != want) {
                conflict = true;
                break;
            }
        }
        if (conflict) break;
        last_item[key] = i;
        spelled.try_emplace(key, readable);
    }

    std::vector<CfbStreamInput> items;
    for (size_t i = 0; i < paths.size(); ++i) items.push_back({paths[i], datas[i]});
    auto file = write_compound_file(items);
    if (conflict || paths.empty()) {
        if (conflict && file) std::abort();  // a conflicting list must be refused
        return 0;
    }
    if (!file) std::abort();
    auto cf = CompoundFile::open(*file, CfbMode::Strict);
    if (!cf) std::abort();
    size_t streams = 0;
    for (const auto& e : cf->walk()) streams += e.object_type == CfbObjectType::Stream;
    if (streams != last_item.size()) std::abort();
    for (const auto& [key, item] : last_item) {
        auto got = cf->read(spelled[key]);
        if (!got || *got != datas[item]) std::abort();
    }
    return 0;
}
