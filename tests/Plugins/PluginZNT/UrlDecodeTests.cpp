#include <gtest/gtest.h>

#include <string>

#include "Plugins/PluginZNT/UrlDecode.h"

namespace {

TEST(UrlDecode, Cases) {
    const struct {
        const char* name;
        std::string in;
        std::string out;  // with the byte 0 that ends it as a C string
    } cases[] = {
        {"escaped blank", "a%20b", "a b"},
        {"plus", "a+b", "a b"},
        {"both hex cases", "%4a%4A", "JJ"},
        {"percent at the end", "abc%", "abc"},
        {"percent with one more character", "ab%4", "ab4"},
        {"percent before a last plus", "a%+", "a "},
        {"pair without a hex digit", "x%zzy", std::string("x\0y", 3)},
        {"pair with one hex digit first", "%4z", "%04"},
        {"pair read with its sign", "%-1", "\xFF"},
        {"high byte", "%E9t%E9", "\xE9t\xE9"},
        {"escaped percent is not decoded again", "%2541", "%41"},
        {"escaped plus stays a plus", "%2B", "+"},
        {"escaped tab", "a%09b", "a%09b"},
        {"escaped line end", "a%0D%0Ab", "a%0D%0Ab"},
        {"escaped delete", "%7F", "%7F"},
        {"raw tab and line end", "a\tb\r\nc", "a%09b%0D%0Ac"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        CString text(c.in);
        UrlDecode(&text);
        EXPECT_EQ(c.out, text.ToStdString()) << c.name;
    }
}

}  // namespace
