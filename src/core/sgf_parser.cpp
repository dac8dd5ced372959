#include "sgf_parser.h"

#include <unordered_map>

#include "sgf_text.h"

namespace kestrin {
namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The node's properties are kept in a small vector; beyond this many keys a hash index
// keeps a hostile node with thousands of distinct keys from costing quadratic time.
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
    std::unordered_map<std::string, size_t> keyIndex;
    while (_pos < _text.size() && isAsciiLetter(_text[_pos])) {
        const size_t keyStart = _pos;
        while (_pos < _text.size() && isAsciiLetter(_text[_pos])) ++_pos;
        const std::string_view key = _text.substr(keyStart, _pos - keyStart);
        _skipWhiteSpace();
        std::vector<std::string> values;
        while (_atChar('[')) {
            if (!_readValue(values.emplace_back())) return false;
            _skipWhiteSpace();
        }

        auto& properties = node.properties;
        std::optional<size_t> existing;
        if (properties.size() <= kLinearKeySearchLimit) {
            for (size_t i = 0; i < properties.size(); ++i) {
                if (properties[i].first == key) existing = i;
            }
        } else {
            if (keyIndex.empty()) {
                for (size_t i = 0; i < properties.size(); ++i) {
                    keyIndex.emplace(properties[i].first, i);
                }
            }
            if (auto found = keyIndex.find(std::string(key)); found != keyIndex.end()) {
                existing = found->second;
            }
        }
        if (existing) {
            properties[*existing].second = std::move(values);
        } else {
            properties.emplace_back(std::string(key), std::move(values));
            if (!keyIndex.empty()) keyIndex.emplace(properties.back().first, properties.size() - 1);
        }
    }
    return true;
}

bool SgfParser::_readValue(std::string& value) {
    if (!_expect('[')) return false;
    // Copy runs between escapes in one step; only "]" and "\" need attention.
    while (_pos < _text.size()) {
        const char* start = _text.data() + _pos;
        const size_t remaining = _text.size() - _pos;
        size_t run = 0;
        while (run < remaining && start[run] != ']' && start[run] != '\\') ++run;
        value.append(start, run);
        _pos += run;
        if (_pos == _text.size()) break;
        if (_text[_pos] == ']') {
            ++_pos;
            return true;
        }
        // A backslash makes the next character literal; a final backslash is kept as is.
        if (_pos + 1 < _text.size()) {
            value.push_back(_text[_pos + 1]);
            _pos += 2;
        } else {
            value.push_back('\\');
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
