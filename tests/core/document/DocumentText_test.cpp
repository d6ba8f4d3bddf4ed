/*
 * Checks how ReadToken splits text and how MatchesPrefix compares it. The first test reads one
 * stream token by token, so each check depends on the reads before it.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/document/DocumentText.h"

TEST(DocumentText, TokensRunToWhiteSpaceOrTheClosingQuote) {
    std::istringstream is("  \tTestGen\tTestGen_1 \"Two words\"\n" + std::string(300, 'x') + " \"open");
    std::string t;
    ASSERT_TRUE(ReadToken(is, t));
    EXPECT_EQ(t, "TestGen");
    EXPECT_EQ(is.peek(), '\t') << "the white space after a token stays";
    ASSERT_TRUE(ReadToken(is, t));
    EXPECT_EQ(t, "TestGen_1");
    ASSERT_TRUE(ReadToken(is, t));
    EXPECT_EQ(t, "Two words");
    ASSERT_TRUE(ReadToken(is, t));
    EXPECT_EQ(t.size(), 300u) << "a long token is never split";
    EXPECT_FALSE(ReadToken(is, t)) << "a quote that never closes";
    EXPECT_TRUE(is.fail());
    std::istringstream empty("   \n");
    EXPECT_FALSE(ReadToken(empty, t));
    EXPECT_TRUE(empty.fail());
}

TEST(DocumentText, MatchesPrefixComparesUntilEitherEnds) {
    EXPECT_TRUE(MatchesPrefix("abc", "ab"));
    EXPECT_TRUE(MatchesPrefix("ab", "abc"));
    // An empty text ends before anything is compared, so it matches; "abd" and "abc" differ at the
    // third character, before either ends.
    EXPECT_TRUE(MatchesPrefix("", "abc"));
    EXPECT_FALSE(MatchesPrefix("abd", "abc"));
}
