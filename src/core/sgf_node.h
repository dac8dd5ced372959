#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrin {

// A node's properties in the order first read: key → values. A key given without a value
// maps to an empty list.
using SgfProperties = std::vector<std::pair<std::string, std::vector<std::string>>>;

// One node of an SGF game tree. children[0] continues the main line, later entries are
// variations.
//
// Trees read from files may be arbitrarily deep (a long main line is a chain of single
// children), so copying, comparing and destroying a tree never recurse.
class SgfNode {
public:
    explicit SgfNode(SgfProperties properties = {}) : properties(std::move(properties)) {}
    SgfNode(const SgfNode& other);
    SgfNode(SgfNode&&) noexcept = default;
    SgfNode& operator=(const SgfNode& other);
    SgfNode& operator=(SgfNode&& other) noexcept;
    ~SgfNode();

    // The first value of `key`; none when the key is absent or has no values.
    std::optional<std::string> single(std::string_view key) const;
    // All values of `key`; none when the key is absent.
    std::optional<std::vector<std::string>> list(std::string_view key) const;

    // Stores `values` under `key`: in place when the key exists, else appended.
    void setProperty(std::string key, std::vector<std::string> values);

    // Same properties in the same order and equal children, over the whole tree.
    friend bool operator==(const SgfNode& a, const SgfNode& b);

    SgfProperties properties;
    std::vector<SgfNode> children;

private:
    const std::vector<std::string>* _find(std::string_view key) const;
};

}  // namespace kestrin
