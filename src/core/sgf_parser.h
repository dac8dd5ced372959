#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "errors.h"
#include "sgf_node.h"

namespace kestrin {

// Malformed SGF text (or a board size that the application cannot show).
class SgfParseException : public KestrinException {
public:
    explicit SgfParseException(std::string message)
        : KestrinException("SGF ayrıştırma hatası: ", std::move(message)) {}

protected:
    SgfParseException(const std::string& prefix, std::string message)
        : KestrinException(prefix, std::move(message)) {}
};

// Well-formed SGF whose content a game cannot hold without losing part of it, such as
// stones set up between the moves. Callers that refuse unreadable files catch it as an
// SgfParseException.
class SgfUnsupportedContentException : public SgfParseException {
public:
    explicit SgfUnsupportedContentException(std::string message)
        : SgfParseException("Desteklenmeyen SGF içeriği: ", std::move(message)) {}
};

// The outcome of a parse that does not throw: the tree, or the message of the failure.
struct SgfParseResult {
    std::optional<SgfNode> root;
    std::string errorMessage;  // empty on success

    bool ok() const { return root.has_value(); }
};

// Reads SGF text (UTF-8) into a tree of nodes, keeping every property.
//
// Positions in messages count characters (Unicode code points) from the start of the text
// with surrounding white space removed. Nesting is followed with an explicit stack, so the
// depth of the input is bounded only by memory.
class SgfParser {
public:
    // The first node of the first game tree; anything after that tree is ignored.
    // Throws SgfParseException.
    static SgfNode parse(std::string_view text);
    static SgfParseResult tryParse(std::string_view text);

private:
    explicit SgfParser(std::string_view text) : _text(text) {}

    // One property of the node being read; its values are spans of _valueBytes.
    struct PendingProperty {
        std::string_view key;
        size_t firstValue;
        size_t valueCount;
    };

    bool _parseGameTree(SgfNode& parent);
    bool _readNodeSequence(SgfNode& parent, SgfNode*& last);
    bool _readNode(SgfNode& node);
    bool _readValue();
    std::optional<size_t> _findPendingKey(std::string_view key);
    void _packPendingProperties(SgfNode& node) const;
    void _skipWhiteSpace();
    bool _atChar(char c) const { return _pos < _text.size() && _text[_pos] == c; }
    bool _expect(char c);
    bool _fail(std::string message);

    std::string_view _text;
    size_t _pos = 0;
    std::string _error;

    // Scratch space for one node, reused from node to node.
    std::vector<PendingProperty> _pendingProperties;
    std::vector<std::pair<size_t, size_t>> _valueSpans;  // offset and length in _valueBytes
    std::string _valueBytes;
    std::unordered_map<std::string_view, size_t> _pendingKeyIndex;
};

}  // namespace kestrin
