#pragma once

// SGF text of a whole node tree, for readable test failures and for round-trip checks in
// the tests and the fuzz target. Single children continue the sequence; several children
// become nested game trees. Iterative, like the tree itself.

#include <ostream>
#include <string>
#include <vector>

#include "core/sgf_node.h"

namespace kestrin::testing {

inline std::string sgfTreeText(const SgfNode& root) {
    // Work items: a node to write (after a "(" when it starts a nested game tree), or
    // none for the ")" that closes one.
    struct Item {
        const SgfNode* node;
        bool startsTree;
    };
    std::string out;
    std::vector<Item> pending{{nullptr, false}, {&root, true}};
    while (!pending.empty()) {
        const Item item = pending.back();
        pending.pop_back();
        if (item.node == nullptr) {
            out += ')';
            continue;
        }
        if (item.startsTree) out += '(';
        out += ';';
        for (const auto& [key, values] : item.node->properties()) {
            out += key;
            if (values.empty()) out += ' ';  // keeps the next key from joining this one
            for (const std::string& value : values) {
                out += '[';
                for (char c : value) {
                    if (c == '\\' || c == ']') out += '\\';
                    out += c;
                }
                out += ']';
            }
        }
        const auto& children = item.node->children;
        if (children.size() == 1) {
            pending.push_back({&children.front(), false});
        } else {
            for (auto child = children.rbegin(); child != children.rend(); ++child) {
                pending.push_back({nullptr, false});
                pending.push_back({&*child, true});
            }
        }
    }
    return out;
}

}  // namespace kestrin::testing

namespace kestrin {
// GoogleTest prints trees in their SGF form.
inline void PrintTo(const SgfNode& node, std::ostream* out) { *out << testing::sgfTreeText(node); }
}  // namespace kestrin
