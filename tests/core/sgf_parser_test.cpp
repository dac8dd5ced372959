/*
 * Checks the SGF parser and the node type that holds its result. Text is parsed and compared with
 * trees built by hand, so equality of nodes, covering properties, their order and children,
 * carries most of the assertions. Failures are checked through both entry points, the throwing one
 * and the one that returns a result, because they must report the same message. Other tests stress
 * very deep trees, write a tree as text and read it back, and exercise property lookup and
 * replacement directly on nodes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/sgf_parser.h"
#include "sgf_tree_text.h"

namespace kestrin {
namespace {

using Values = std::vector<std::string>;

// Builds an expected tree in one nested expression; the order of the children matters for
// equality.
SgfNode node(const SgfProperties& properties, std::vector<SgfNode> children = {}) {
    SgfNode result(properties);
    result.children = std::move(children);
    return result;
}

// Binary mode keeps byte order marks and carriage returns in the text, which the sample-file tests
// depend on.
std::string readTestFile(const std::string& name) {
    std::ifstream in(std::string(MORVELO_TEST_DATA_DIR) + "/sgf/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

TEST(SgfParserTest, VariationsBecomeLaterChildrenOfTheLastNode) {
    const SgfNode expected = node({{"B", {"aa"}}}, {node({{"W", {"bb"}}}), node({{"W", {"cc"}}})});
    EXPECT_EQ(SgfParser::parse("(;B[aa](;W[bb])(;W[cc]))"), expected);
}

TEST(SgfParserTest, SequenceChainsNodesAsSingleChildren) {
    EXPECT_EQ(SgfParser::parse("(;B[aa];W[bb])"), node({{"B", {"aa"}}}, {node({{"W", {"bb"}}})}));
}

TEST(SgfParserTest, PropertyShapes) {
    struct Case {
        const char* text;
        SgfProperties properties;
    };
    // "KO" without brackets has an empty list, while "B[]" has one empty value. A repeated key
    // takes the last values but keeps its first place, so B stays before C. A backslash is dropped
    // and the character after it kept as it is, even a line feed. White space is skipped around
    // keys and brackets but kept inside values.
    const Case cases[] = {
        {"()", {}},
        {"(;)", {}},
        {"(;AB[aa][bb][cc])", {{"AB", {"aa", "bb", "cc"}}}},
        {"(;KO)", {{"KO", {}}}},
        {"(;B[])", {{"B", {""}}}},
        {"(;C[a\\]b])", {{"C", {"a]b"}}}},
        {"(;C[a\\\\b])", {{"C", {"a\\b"}}}},
        {"(;C[\\x\\y])", {{"C", {"xy"}}}},
        {"(;C[line\r\nbreak\\\nsoft])", {{"C", {"line\r\nbreak\nsoft"}}}},
        {"(;C[ spaced  ])", {{"C", {" spaced  "}}}},
        {"(;addBlack[aa])", {{"addBlack", {"aa"}}}},
        {"(;B[aa]C[x]B[bb])", {{"B", {"bb"}}, {"C", {"x"}}}},
        {"(;C[Çok güzel ĞÜŞİÖÇ ığüşöç])", {{"C", {"Çok güzel ĞÜŞİÖÇ ığüşöç"}}}},
        {" \n\t\r( \n; \tB \r[aa] \n[bb]\tC [x] ) \n", {{"B", {"aa", "bb"}}, {"C", {"x"}}}},
        {"\xEF\xBB\xBF(;B[aa])\xC2\xA0", {{"B", {"aa"}}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SgfParser::parse(c.text), SgfNode(c.properties)) << c.text;
    }
}

TEST(SgfParserTest, EmptyGameTreesAndNestedOnlyTrees) {
    // A tree that opens with another tree gets an empty root to hold the subtrees; likewise "()"
    // adds a child without properties.
    EXPECT_EQ(SgfParser::parse("((;B[aa])(;B[bb]))"),
              node({}, {node({{"B", {"aa"}}}), node({{"B", {"bb"}}})}));
    EXPECT_EQ(SgfParser::parse("(;B[aa]())"), node({{"B", {"aa"}}}, {node({})}));
}

// Reading stops at the parenthesis that closes the first tree, so whatever follows is neither
// parsed nor reported.
TEST(SgfParserTest, OnlyTheFirstGameTreeOfACollectionIsRead) {
    EXPECT_EQ(SgfParser::parse("(;B[aa])(;W[bb])"), node({{"B", {"aa"}}}));
    EXPECT_EQ(SgfParser::parse("(;B[aa]) trailing ) garbage ["), node({{"B", {"aa"}}}));
}

TEST(SgfParserTest, ErrorMessages) {
    struct Case {
        std::string text;
        std::string message;
    };
    // Positions count from zero after outer white space has been removed: "   (;C[abc   " is
    // treated as "(;C[abc", so its end is position 7. In "(;B[aa] x 1)" the x passes as a key
    // without values and the digit at position 10 fails. Once a variation has been read, no
    // further node may follow at that level, hence the error at 15 for ";W[cc]".
    const Case cases[] = {
        {"", "SGF metni \"(\" ile başlamalı"},
        {"   \n ", "SGF metni \"(\" ile başlamalı"},
        {"x", "SGF metni \"(\" ile başlamalı"},
        {";B[aa]", "SGF metni \"(\" ile başlamalı"},
        {"(;B[aa]", "\")\" bekleniyordu (pozisyon 7)"},
        {"(;B[aa]  \n", "\")\" bekleniyordu (pozisyon 7)"},
        {"(;B[aa](;W[bb])", "\")\" bekleniyordu (pozisyon 15)"},
        {"(;B[aa](;W[bb]);W[cc])", "\")\" bekleniyordu (pozisyon 15)"},
        {"(;B[aa]1)", "\")\" bekleniyordu (pozisyon 7)"},
        {"(;B[aa] x 1)", "\")\" bekleniyordu (pozisyon 10)"},
        {"(x)", "\")\" bekleniyordu (pozisyon 1)"},
        {"(;C[abc", "\"]\" ile kapanmamış değer (pozisyon 7)"},
        {"(;C[abc\\", "\"]\" ile kapanmamış değer (pozisyon 8)"},
        {"(;C[abc\\]", "\"]\" ile kapanmamış değer (pozisyon 9)"},
        {"   (;C[abc   ", "\"]\" ile kapanmamış değer (pozisyon 7)"},
        // Positions count characters, not bytes: "ğüş" is three characters in six bytes.
        {"(;C[ğüş]é)", "\")\" bekleniyordu (pozisyon 8)"},
        {"(;C[ğüş", "\"]\" ile kapanmamış değer (pozisyon 7)"},
    };
    for (const Case& c : cases) {
        try {
            SgfParser::parse(c.text);
            ADD_FAILURE() << "no failure for: " << c.text;
        } catch (const SgfParseException& e) {
            EXPECT_EQ(e.message(), c.message) << c.text;
            EXPECT_EQ(std::string(e.what()), "SGF ayrıştırma hatası: " + c.message) << c.text;
        }
        const SgfParseResult result = SgfParser::tryParse(c.text);
        EXPECT_FALSE(result.ok()) << c.text;
        EXPECT_EQ(result.errorMessage, c.message) << c.text;
    }
}

TEST(SgfParserTest, TryParseReturnsTheSameTreeAsParse) {
    const SgfParseResult result = SgfParser::tryParse("(;B[aa](;W[bb])(;W[cc]))");
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result.errorMessage.empty());
    EXPECT_EQ(*result.root, SgfParser::parse("(;B[aa](;W[bb])(;W[cc]))"));
}

TEST(SgfParserTest, SampleFileWithVariationsCommentsAndACollection) {
    // The first child at each level is the main line: ee, cc, gg, cg. White's first move has three
    // alternatives, the last of them an empty value.
    const SgfNode expected = node(
        {{"GM", {"1"}},
         {"FF", {"4"}},
         {"CA", {"UTF-8"}},
         {"SZ", {"9"}},
         {"KM", {"5.5"}},
         {"PB", {"Ayşe Çelik"}},
         {"PW", {"Oğuz Şahin"}},
         {"C", {"Açılış: köşe ] ve kenar \\ notları"}}},
        {node({{"B", {"ee"}}},
              {node({{"W", {"cc"}}, {"C", {"Ana yol\nikinci satır"}}},
                    {node({{"B", {"gg"}}},
                          {node({{"W", {"cg"}}}),
                           node({{"W", {"gc"}}, {"LB", {"gc:A", "cc:B"}}})})}),
               node({{"W", {"gg"}}}, {node({{"B", {"cc"}}})}),
               node({{"W", {""}}})})});
    EXPECT_EQ(SgfParser::parse(readTestFile("variations.sgf")), expected);
}

TEST(SgfParserTest, SampleFileWithByteOrderMarkAndWindowsLineEnds) {
    const SgfNode expected = node({{"FF", {"4"}}, {"GM", {"1"}}, {"SZ", {"13"}}, {"KM", {"6.5"}}},
                                  {node({{"B", {"gg"}}}, {node({{"W", {"dd"}}})})});
    EXPECT_EQ(SgfParser::parse(readTestFile("bom_crlf.sgf")), expected);
}

// single() returns nothing both for a missing key and for a key without values; list() tells them
// apart, with nothing for "W" and an empty list for "KO".
TEST(SgfParserTest, LookupsDistinguishAbsentKeysFromEmptyLists) {
    const SgfNode root = SgfParser::parse("(;AB[aa][bb]KO B[])");
    EXPECT_EQ(root.single("AB"), "aa");
    EXPECT_EQ(root.list("AB"), (Values{"aa", "bb"}));
    EXPECT_EQ(root.single("KO"), std::nullopt);
    EXPECT_EQ(root.list("KO"), Values{});
    EXPECT_EQ(root.single("B"), "");
    EXPECT_EQ(root.single("W"), std::nullopt);
    EXPECT_EQ(root.list("W"), std::nullopt);
    EXPECT_EQ(root.single("ab"), std::nullopt);  // keys are case-sensitive
}

TEST(SgfParserTest, ManyDistinctKeysInOneNodeKeepOrderAndLastValue) {
    std::string text = "(;";
    SgfProperties expected;
    // The second letter runs through A to Z and the third changes after 26 keys, so index 0 is
    // "KAa", 25 is "KZa" and 26 is "KAb". The repeats appended below must replace the values at 0
    // and 25 without moving the keys.
    for (int i = 0; i < 40; ++i) {
        const std::string key = std::string("K") + char('A' + i % 26) + char('a' + i / 26);
        text += key + "[" + std::to_string(i) + "]";
        expected.emplace_back(key, Values{std::to_string(i)});
    }
    text += "KAa[again]KZa[twice])";
    expected[0].second = {"again"};
    expected[25].second = {"twice"};
    EXPECT_EQ(SgfParser::parse(text), SgfNode(expected));
}

// Hostile nesting: neither parsing nor copying, comparing or destroying the result may use
// the call stack in proportion to the depth.
TEST(SgfParserTest, DeepNestingAndLongSequencesNeverExhaustTheStack) {
    constexpr int kDepth = 100000;
    const std::string unclosed(kDepth, '(');
    // The error lies at the end of the text, whose zero-based position equals its length.
    EXPECT_EQ(SgfParser::tryParse(unclosed).errorMessage,
              "\")\" bekleniyordu (pozisyon " + std::to_string(kDepth) + ")");

    const std::string nested = std::string(kDepth, '(') + std::string(kDepth, ')');
    SgfNode nestedRoot = SgfParser::parse(nested);
    int depth = 1;
    // Walks down in a loop, since recursion in the test itself would use the stack in the same
    // way; the count includes the root.
    for (const SgfNode* n = &nestedRoot; !n->children.empty(); n = &n->children.front()) ++depth;
    EXPECT_EQ(depth, kDepth);

    std::string chain = "(";
    for (int i = 0; i < kDepth; ++i) chain += ";B[aa]";
    chain += ")";
    const SgfNode chainRoot = SgfParser::parse(chain);
    SgfNode copy = chainRoot;
    EXPECT_EQ(copy, chainRoot);
    // Changing a node of the copy must leave the source as it was, which proves that the children
    // are not shared.
    copy.children.front().children.front().setProperty("B", {"bb"});
    EXPECT_FALSE(copy == chainRoot);
    // Assigning over a deep tree also has to release the old chain without recursion.
    copy = nestedRoot;
    EXPECT_EQ(copy, nestedRoot);
    // The source lives inside the destination, so the assignment must take over the child's
    // content before it frees the old children. The untouched copy supplies the expected value.
    nestedRoot = std::move(nestedRoot.children.front());  // its own child moved over it
    EXPECT_EQ(nestedRoot, copy.children.front());
}

TEST(SgfParserTest, TreeTextRoundTripsThroughTheParser) {
    const SgfNode original = SgfParser::parse(readTestFile("variations.sgf"));
    EXPECT_EQ(SgfParser::parse(testing::sgfTreeText(original)), original);
}

}  // namespace
}  // namespace kestrin

namespace kestrin {
namespace {

TEST(SgfNodeTest, SetPropertyReplacesInPlaceOrAppends) {
    SgfNode node(SgfProperties{{"B", {"aa"}}, {"C", {"x"}}});
    EXPECT_TRUE(node.hasProperties());
    node.setProperty("B", {"bb", "cc"});
    node.setProperty("KO", {});
    const std::string longValue(20000, 'v');  // lengths beyond one and two packed bytes
    // C grows after KO has been appended, so the new values must take the old place and leave the
    // neighbours intact.
    node.setProperty("C", {longValue, std::string(200, 'w')});
    EXPECT_EQ(node.properties(), (SgfProperties{{"B", {"bb", "cc"}},
                                                {"C", {longValue, std::string(200, 'w')}},
                                                {"KO", {}}}));
    EXPECT_EQ(node.single("C"), longValue);
    EXPECT_EQ(node.list("KO"), std::vector<std::string>{});
    EXPECT_FALSE(SgfNode().hasProperties());
    // The constructor treats repeated keys as the parser does: the last value wins.
    EXPECT_EQ(SgfNode(SgfProperties{{"A", {"1"}}, {"A", {"2"}}}), SgfNode(SgfProperties{{"A", {"2"}}}));
}

}  // namespace
}  // namespace kestrin
