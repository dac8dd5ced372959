#include "sgf_node.h"

namespace kestrin {
namespace {

// Reads a packed node front to back.
class PackedReader {
public:
    explicit PackedReader(std::string_view packed) : _packed(packed) {}

    bool atEnd() const { return _pos == _packed.size(); }

    size_t length() {
        size_t value = 0;
        for (int shift = 0;; shift += 7) {
            const auto byte = static_cast<unsigned char>(_packed[_pos++]);
            value |= static_cast<size_t>(byte & 0x7F) << shift;
            if (byte < 0x80) return value;
        }
    }

    std::string_view text() {
        const size_t size = length();
        const std::string_view result = _packed.substr(_pos, size);
        _pos += size;
        return result;
    }

    // Moves past `count` values.
    void skipValues(size_t count) {
        for (size_t i = 0; i < count; ++i) text();
    }

private:
    std::string_view _packed;
    size_t _pos = 0;
};

// Positions the reader on the values of `key`; returns their count, or none when absent.
std::optional<size_t> seekValues(PackedReader& reader, std::string_view key) {
    while (!reader.atEnd()) {
        const std::string_view name = reader.text();
        const size_t count = reader.length();
        if (name == key) return count;
        reader.skipValues(count);
    }
    return std::nullopt;
}

}  // namespace

SgfNode::SgfNode(const SgfProperties& properties) {
    for (const auto& [key, values] : properties) setProperty(key, values);
}

SgfNode::SgfNode(const SgfNode& other) : _packed(other._packed) {
    // Each pending pair is a source node whose children still have to be copied into its
    // already created copy. A copy's children vector is reserved to its final size before
    // any grandchild is touched, so the pointers kept here stay valid.
    std::vector<std::pair<const SgfNode*, SgfNode*>> pending{{&other, this}};
    while (!pending.empty()) {
        const auto [source, copy] = pending.back();
        pending.pop_back();
        copy->children.reserve(source->children.size());
        for (const SgfNode& child : source->children) {
            copy->children.emplace_back()._packed = child._packed;
        }
        for (size_t i = 0; i < source->children.size(); ++i) {
            pending.emplace_back(&source->children[i], &copy->children[i]);
        }
    }
}

SgfNode& SgfNode::operator=(const SgfNode& other) {
    if (this != &other) *this = SgfNode(other);
    return *this;
}

SgfNode& SgfNode::operator=(SgfNode&& other) noexcept {
    if (this != &other) {
        // The old subtree goes through the iterative destructor of a temporary; `other`
        // may live inside it, so it is taken over first.
        SgfNode discarded(std::move(*this));
        _packed = std::move(other._packed);
        children = std::move(other.children);
        other.children.clear();
    }
    return *this;
}

SgfNode::~SgfNode() {
    // Take the children lists out of the tree level by level, so that every node is
    // destroyed without children of its own and the depth never reaches the call stack.
    if (children.empty()) return;
    std::vector<std::vector<SgfNode>> detached;
    detached.push_back(std::move(children));
    while (!detached.empty()) {
        std::vector<SgfNode> level = std::move(detached.back());
        detached.pop_back();
        for (SgfNode& node : level) {
            if (!node.children.empty()) detached.push_back(std::move(node.children));
        }
    }
}

SgfProperties SgfNode::properties() const {
    SgfProperties properties;
    PackedReader reader(_packed);
    while (!reader.atEnd()) {
        auto& [key, values] = properties.emplace_back(std::string(reader.text()), std::vector<std::string>());
        const size_t count = reader.length();
        values.reserve(count);
        for (size_t i = 0; i < count; ++i) values.emplace_back(reader.text());
    }
    return properties;
}

std::optional<std::string> SgfNode::single(std::string_view key) const {
    PackedReader reader(_packed);
    const std::optional<size_t> count = seekValues(reader, key);
    if (!count || *count == 0) return std::nullopt;
    return std::string(reader.text());
}

std::optional<std::vector<std::string>> SgfNode::list(std::string_view key) const {
    PackedReader reader(_packed);
    const std::optional<size_t> count = seekValues(reader, key);
    if (!count) return std::nullopt;
    std::vector<std::string> values;
    values.reserve(*count);
    for (size_t i = 0; i < *count; ++i) values.emplace_back(reader.text());
    return values;
}

void SgfNode::setProperty(std::string_view key, const std::vector<std::string>& values) {
    SgfProperties current = properties();
    std::string packed;
    bool replaced = false;
    for (const auto& [name, existing] : current) {
        const bool isKey = name == key;
        replaced = replaced || isKey;
        const auto& written = isKey ? values : existing;
        _packKey(packed, name, written.size());
        for (const std::string& value : written) _packValue(packed, value);
    }
    if (!replaced) {
        _packKey(packed, key, values.size());
        for (const std::string& value : values) _packValue(packed, value);
    }
    _packed = std::move(packed);
}

bool operator==(const SgfNode& a, const SgfNode& b) {
    // The packed form is canonical: equal properties pack to equal bytes.
    std::vector<std::pair<const SgfNode*, const SgfNode*>> pending{{&a, &b}};
    while (!pending.empty()) {
        const auto [left, right] = pending.back();
        pending.pop_back();
        if (left->_packed != right->_packed || left->children.size() != right->children.size()) {
            return false;
        }
        for (size_t i = 0; i < left->children.size(); ++i) {
            pending.emplace_back(&left->children[i], &right->children[i]);
        }
    }
    return true;
}

}  // namespace kestrin
