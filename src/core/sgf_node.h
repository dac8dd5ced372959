#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrin {

// Properties in the order first read: key → values. A key given without a value maps to an
// empty list.
using SgfProperties = std::vector<std::pair<std::string, std::vector<std::string>>>;

// One node of an SGF game tree. children[0] continues the main line, later entries are
// variations.
//
// A node keeps its properties packed in one string (most nodes, such as ";B[pd]", then
// need no allocation of their own), which is what lets large files parse quickly; the
// properties are read through `properties()`, `single` and `list`.
//
// Trees read from files may be arbitrarily deep (a long main line is a chain of single
// children), so copying, comparing and destroying a tree never recurse.
class SgfNode {
public:
    SgfNode() = default;
    explicit SgfNode(const SgfProperties& properties);
    SgfNode(const SgfNode& other);
    SgfNode(SgfNode&&) noexcept = default;
    SgfNode& operator=(const SgfNode& other);
    SgfNode& operator=(SgfNode&& other) noexcept;
    ~SgfNode();

    // The node's properties in the order first read.
    SgfProperties properties() const;
    bool hasProperties() const { return !_packed.empty(); }
    // The first value of `key`; none when the key is absent or has no values.
    std::optional<std::string> single(std::string_view key) const;
    // All values of `key`; none when the key is absent.
    std::optional<std::vector<std::string>> list(std::string_view key) const;

    // Stores `values` under `key`: in place when the key exists, else appended.
    void setProperty(std::string_view key, const std::vector<std::string>& values);

    // Same properties in the same order and equal children, over the whole tree.
    friend bool operator==(const SgfNode& a, const SgfNode& b);

    std::vector<SgfNode> children;

private:
    friend class SgfParser;
    // The packed form: per property its key and value count, then each value, every text
    // preceded by its length. The parser writes it directly with these two.
    static void _packKey(std::string& packed, std::string_view key, size_t valueCount) {
        _packLength(packed, key.size());
        packed.append(key);
        _packLength(packed, valueCount);
    }
    static void _packValue(std::string& packed, std::string_view value) {
        _packLength(packed, value.size());
        packed.append(value);
    }
    // LEB128: seven bits per byte, the high bit set on all but the last.
    static void _packLength(std::string& packed, size_t length) {
        while (length >= 0x80) {
            packed.push_back(static_cast<char>((length & 0x7F) | 0x80));
            length >>= 7;
        }
        packed.push_back(static_cast<char>(length));
    }

    std::string _packed;
};

}  // namespace kestrin
