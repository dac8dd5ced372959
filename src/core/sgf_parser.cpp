#include "sgf_parser.h"


#include "sgf_text.h"

namespace kestrin {
namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Repeated keys are found by a linear search; beyond this many keys in one node a hash
// index keeps a hostile node with thousands of distinct keys from costing quadratic time.
constexpr size_t kLinearKeySearchLimit = 8;

}  // namespace

SgfNode SgfParser::parse(std::string_view text) {
    SgfParseResult result = tryParse(text);
    if (!result.ok()) throw SgfParseException(std::move(result.errorMessage));
    return std::move(*result.root);
}

SgfParseResult SgfParser::tryParse(std::string_view text) {
    SgfParser parser(sgf_text::trimmed(text));
    parser._skipWhiteSpace();
    if (!parser._atChar('(')) return {std::nullopt, "SGF metni \"(\" ile başlamalı"};
    SgfNode holder;
    if (!parser._parseGameTree(holder)) return {std::nullopt, std::move(parser._error)};
    return {std::move(holder.children.front()), {}};
}

bool SgfParser::_parseGameTree(SgfNode& parent) {
    // Each open game tree is represented by the last node of its sequence, to which its
    // nested game trees attach. Appending to that node's children only moves siblings of
    // finished trees, so the pointers of the open trees stay valid.
    std::vector<SgfNode*> openTrees;
    SgfNode* last = nullptr;
    if (!_expect('(') || !_readNodeSequence(parent, last)) return false;
    openTrees.push_back(last);
    while (!openTrees.empty()) {
        _skipWhiteSpace();
        if (_atChar('(')) {
            ++_pos;
            if (!_readNodeSequence(*openTrees.back(), last)) return false;
            openTrees.push_back(last);
        } else {
            if (!_expect(')')) return false;
            openTrees.pop_back();
        }
    }
    return true;
}

bool SgfParser::_readNodeSequence(SgfNode& parent, SgfNode*& last) {
    _skipWhiteSpace();
    parent.children.emplace_back();
    last = &parent.children.back();
    if (!_atChar(';')) return true;  // "()" stands for one node without properties
    if (!_readNode(*last)) return false;
    while (_atChar(';')) {
        last->children.emplace_back();
        last = &last->children.back();
        if (!_readNode(*last)) return false;
    }
    return true;
}

bool SgfParser::_readNode(SgfNode& node) {
    if (!_expect(';')) return false;
    _skipWhiteSpace();
    _pendingProperties.clear();
    if (!_pendingKeyIndex.empty()) _pendingKeyIndex.clear();  // clear() always wipes every bucket
    _valueSpans.clear();
    _valueBytes.clear();
    while (_pos < _text.size() && isAsciiLetter(_text[_pos])) {
        const size_t keyStart = _pos;
        while (_pos < _text.size() && isAsciiLetter(_text[_pos])) ++_pos;
        const std::string_view key = _text.substr(keyStart, _pos - keyStart);
        _skipWhiteSpace();
        const size_t firstValue = _valueSpans.size();
        while (_atChar('[')) {
            if (!_readValue()) return false;
            _skipWhiteSpace();
        }
        const PendingProperty property{key, firstValue, _valueSpans.size() - firstValue};
        if (const auto existing = _findPendingKey(key)) {
            _pendingProperties[*existing] = property;  // a repeated key replaces, in place
        } else {
            _pendingProperties.push_back(property);
            if (!_pendingKeyIndex.empty()) _pendingKeyIndex.emplace(key, _pendingProperties.size() - 1);
        }
    }
    _packPendingProperties(node);
    return true;
}

std::optional<size_t> SgfParser::_findPendingKey(std::string_view key) {
    if (_pendingProperties.size() <= kLinearKeySearchLimit) {
        for (size_t i = 0; i < _pendingProperties.size(); ++i) {
            if (_pendingProperties[i].key == key) return i;
        }
        return std::nullopt;
    }
    // Keys are views of the input text, so the index stays valid while the node is read.
    if (_pendingKeyIndex.empty()) {
        for (size_t i = 0; i < _pendingProperties.size(); ++i) {
            _pendingKeyIndex.emplace(_pendingProperties[i].key, i);
        }
    }
    const auto found = _pendingKeyIndex.find(key);
    if (found == _pendingKeyIndex.end()) return std::nullopt;
    return found->second;
}

void SgfParser::_packPendingProperties(SgfNode& node) const {
    std::string& packed = node._packed;
    for (const PendingProperty& property : _pendingProperties) {
        SgfNode::_packKey(packed, property.key, property.valueCount);
        for (size_t i = property.firstValue; i < property.firstValue + property.valueCount; ++i) {
            const auto [offset, length] = _valueSpans[i];
            SgfNode::_packValue(packed, std::string_view(_valueBytes).substr(offset, length));
        }
    }
}

bool SgfParser::_readValue() {
    if (!_expect('[')) return false;
    const size_t valueStart = _valueBytes.size();
    // Copy runs between escapes in one step; only "]" and "\" need attention.
    while (_pos < _text.size()) {
        const char* start = _text.data() + _pos;
        const size_t remaining = _text.size() - _pos;
        size_t run = 0;
        while (run < remaining && start[run] != ']' && start[run] != '\\') ++run;
        _valueBytes.append(start, run);
        _pos += run;
        if (_pos == _text.size()) break;
        if (_text[_pos] == ']') {
            ++_pos;
            _valueSpans.emplace_back(valueStart, _valueBytes.size() - valueStart);
            return true;
        }
        // A backslash makes the next character literal; a final backslash is kept as is.
        if (_pos + 1 < _text.size()) {
            _valueBytes.push_back(_text[_pos + 1]);
            _pos += 2;
        } else {
            _valueBytes.push_back('\\');
            ++_pos;
        }
    }
    return _fail("\"]\" ile kapanmamış değer (pozisyon " +
                 std::to_string(sgf_text::characterCount(_text)) + ")");
}

void SgfParser::_skipWhiteSpace() {
    while (_pos < _text.size()) {
        const char c = _text[_pos];
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
        ++_pos;
    }
}

bool SgfParser::_expect(char c) {
    if (_atChar(c)) {
        ++_pos;
        return true;
    }
    return _fail(std::string("\"") + c + "\" bekleniyordu (pozisyon " +
                 std::to_string(sgf_text::characterCount(_text.substr(0, _pos))) + ")");
}

bool SgfParser::_fail(std::string message) {
    _error = std::move(message);
    return false;
}

}  // namespace kestrin
