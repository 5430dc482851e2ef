// A descriptor file's value changed as the editor's type panel changes it: only the value
// line the engine reads for the key (the last pair's) is rewritten, or a pair is added with
// the file's own line ends; every other byte stays, and the engine reads every other key as
// before.
#include <gtest/gtest.h>

#include <map>

#include "descriptor_text.h"

namespace {

// What the engine takes from a descriptor: its pairs from the first line, the last of a key
// winning, a key on the last line reading the empty value.
std::map<std::string, std::string> Reading(const std::string& bytes) {
    const std::vector<LevelLine> lines = CutLevelLines(bytes);
    std::map<std::string, std::string> values;
    for (size_t i = 0; i < lines.size(); i += 2) values[lines[i].text] = i + 1 < lines.size() ? lines[i + 1].text : "";
    return values;
}

TEST(DescriptorText, AValueIsSetWhereTheEngineReadsIt) {
    struct Case {
        const char* what;
        std::string bytes, key, value, after;
    };
    const std::vector<Case> cases = {
        {"a value rewritten", "A\r\n1\r\nB\r\n2\r\n", "B", "5", "A\r\n1\r\nB\r\n5\r\n"},
        {"the last of a key twice", "B\r\n1\r\nB\r\n2\r\n", "B", "7", "B\r\n1\r\nB\r\n7\r\n"},
        {"a new key, the file's LF", "A\n1\n", "C", "3", "A\n1\nC\n3\n"},
        {"a new key after a last line without its end", "A\r\n1", "C", "3", "A\r\n1\r\nC\r\n3\r\n"},
        {"a key on the last line gets its value line", "A\r\n1\r\nB", "B", "4", "A\r\n1\r\nB\r\n4\r\n"},
        {"a new key after a key without a value", "A\r\n1\r\nX\r\n", "C", "3", "A\r\n1\r\nX\r\n\r\nC\r\n3\r\n"},
        {"an empty file", "", "C", "3", "C\r\n3\r\n"},
        {"line ends in the value are left out", "A\r\n1\r\n", "A", "2\r\n3", "A\r\n23\r\n"},
        {"an empty value after a lone CR keeps the lines apart", "A\r1\nB\n2\n", "A", "", "A\r\n\nB\n2\n"},
        {"a key is a whole line, in its case", "a\r\n1\r\nAB\r\n2\r\n", "A", "9", "a\r\n1\r\nAB\r\n2\r\nA\r\n9\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DescriptorText text = ParseDescriptorText(c.bytes);
        ASSERT_EQ(DescriptorTextBytes(text), c.bytes);
        SetDescriptorValue(text, c.key, c.value);
        EXPECT_EQ(DescriptorTextBytes(text), c.after);
        std::map<std::string, std::string> expected = Reading(c.bytes);
        std::string written;
        ASSERT_TRUE(DescriptorValue(text, c.key, written));
        expected[c.key] = written;
        EXPECT_EQ(Reading(c.after), expected);
    }
}

}  // namespace
