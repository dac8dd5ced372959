#include "sgf_node.h"

namespace kestrin {

SgfNode::SgfNode(const SgfNode& other) : properties(other.properties) {
    // Each pending pair is a source node whose children still have to be copied into its
    // already created copy. A copy's children vector is reserved to its final size before
    // any grandchild is touched, so the pointers kept here stay valid.
    std::vector<std::pair<const SgfNode*, SgfNode*>> pending{{&other, this}};
    while (!pending.empty()) {
        const auto [source, copy] = pending.back();
        pending.pop_back();
        copy->children.reserve(source->children.size());
        for (const SgfNode& child : source->children) {
            copy->children.emplace_back(child.properties);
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
        // The old subtree goes through the iterative destructor of a temporary.
        SgfNode discarded(std::move(*this));
        properties = std::move(other.properties);
        children = std::move(other.children);
        other.children.clear();
    }
    return *this;
}

SgfNode::~SgfNode() {
    // Detach the descendants first and destroy them one at a time, each already without
    // children, so that the depth of the tree never reaches the call stack.
    if (children.empty()) return;
    std::vector<SgfNode> pending = std::move(children);
    while (!pending.empty()) {
        SgfNode node = std::move(pending.back());
        pending.pop_back();
        for (SgfNode& child : node.children) pending.push_back(std::move(child));
        node.children.clear();
    }
}

const std::vector<std::string>* SgfNode::_find(std::string_view key) const {
    for (const auto& [name, values] : properties) {
        if (name == key) return &values;
    }
    return nullptr;
}

std::optional<std::string> SgfNode::single(std::string_view key) const {
    const auto* values = _find(key);
    if (values == nullptr || values->empty()) return std::nullopt;
    return values->front();
}

std::optional<std::vector<std::string>> SgfNode::list(std::string_view key) const {
    const auto* values = _find(key);
    if (values == nullptr) return std::nullopt;
    return *values;
}

void SgfNode::setProperty(std::string key, std::vector<std::string> values) {
    for (auto& [name, existing] : properties) {
        if (name == key) {
            existing = std::move(values);
            return;
        }
    }
    properties.emplace_back(std::move(key), std::move(values));
}

bool operator==(const SgfNode& a, const SgfNode& b) {
    std::vector<std::pair<const SgfNode*, const SgfNode*>> pending{{&a, &b}};
    while (!pending.empty()) {
        const auto [left, right] = pending.back();
        pending.pop_back();
        if (left->properties != right->properties ||
            left->children.size() != right->children.size()) {
            return false;
        }
        for (size_t i = 0; i < left->children.size(); ++i) {
            pending.emplace_back(&left->children[i], &right->children[i]);
        }
    }
    return true;
}

}  // namespace kestrin
