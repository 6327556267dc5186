/*
 * Tests StringTools, which has a static parser for integer lists and a singleton. The singleton is
 * created and destroyed through MemorySystem's global allocator and reads, writes and removes XML
 * children by exact tag name. Each child's value is kept in the attribute that
 * GetValueAttributeName returns. The fixture creates the instance on a counting allocator, so
 * tests can see its single block come and go.
 */
#include "core/MemorySystem.h"
#include "core/StringTools.h"
#include "support/TestAllocators.h"

#include <gtest/gtest.h>

using namespace Work;

namespace
{
class StringToolsTest : public ::testing::Test
{
protected:
    // The members, including the allocator scope, are initialised before this body runs, so the
    // instance comes from the counting allocator. The destructor body runs before the scope member
    // is destroyed, so the instance is freed through that same allocator.
    StringToolsTest() { StringTools::CreateInstance(); }
    ~StringToolsTest() override { StringTools::DestroyInstance(); }

    juce::StringArray tagsOf (const juce::XmlElement& parent) const
    {
        juce::StringArray tags;
        // This gives one "tag=value" entry per child in document order, which makes order and case
        // visible in a single comparison.
        for (auto* child : parent.getChildIterator())
            tags.add (child->getTagName() + "=" + child->getStringAttribute (tools().GetValueAttributeName()));
        return tags;
    }

    StringTools& tools() const { return *StringTools::Instance(); }

    Testing::CountingAllocator allocator;
    Testing::ScopedGlobalAllocator scope { allocator };
    juce::XmlElement root { "root" };
};
} // namespace

TEST (StringToolsParse, ParseIntegerList)
{
    struct Case
    {
        const char* text;
        std::vector<int> expected;
    };

    // Tokens split on spaces, and a later duplicate is dropped. "3 1 3" gives {3, 1}, and "a b"
    // gives {0} because both tokens read as 0. Trailing junk is cut, so "12x" gives 12, while
    // blank text gives an empty list.
    const Case cases[] = {
        { "", {} },
        { "7", { 7 } },
        { "3 1 3", { 3, 1 } },
        { "1  2", { 1, 2 } },
        { "a b", { 0 } },
        { " 5", { 5 } },
        { "1 ", { 1 } },
        { "-4 4", { -4, 4 } },
        { "+5 -0", { 5, 0 } },
        { "144 176 144 0 12x", { 144, 176, 0, 12 } },
        { "  ", {} },
    };

    for (const auto& c : cases)
    {
        const auto list = StringTools::ParseIntegerList (c.text);
        EXPECT_EQ (std::vector<int> (list.begin(), list.end()), c.expected) << "\"" << c.text << "\"";
    }
}

TEST_F (StringToolsTest, LifecycleUsesTheGlobalAllocator)
{
    ASSERT_NE (StringTools::Instance(), nullptr);
    // The instance is the only block taken from the allocator.
    EXPECT_EQ (allocator.GetLiveBlocks(), 1);

    StringTools::CreateInstance(); // a second start keeps the one instance
    EXPECT_EQ (allocator.GetLiveBlocks(), 1);

    StringTools::DestroyInstance();
    EXPECT_EQ (StringTools::Instance(), nullptr);
    EXPECT_EQ (allocator.GetLiveBlocks(), 0);
    StringTools::DestroyInstance(); // harmless when already gone

    Testing::FailingAllocator failing;
    {
        Testing::ScopedGlobalAllocator failScope (failing);
        StringTools::CreateInstance();
        // A failed allocation leaves no instance rather than a partial one.
        EXPECT_EQ (StringTools::Instance(), nullptr);
    }

    // Once the failing scope ends, creation works again, and the fixture's destructor frees this
    // instance.
    StringTools::CreateInstance();
    ASSERT_NE (StringTools::Instance(), nullptr);
}

TEST_F (StringToolsTest, ValueAttributeNameIsAShortValidName)
{
    const auto& name = tools().GetValueAttributeName();
    EXPECT_TRUE (name.isNotEmpty());
    EXPECT_LE (name.length(), 4);
    EXPECT_TRUE (juce::XmlElement::isValidXmlName (name));
    // The same reference comes back on every call, so the name is stored and not rebuilt each
    // time.
    EXPECT_EQ (&tools().GetValueAttributeName(), &name);
}

TEST_F (StringToolsTest, SetChildValueUpdatesTheFirstMatchOrAppends)
{
    tools().SetChildValue (root, "Play", "1");
    tools().SetChildValue (root, "Stop", "2");
    tools().SetChildValue (root, "Play", "3");
    tools().SetChildValue (root, "play", "4");

    // Matching is case-sensitive: "play" becomes a new child instead of updating "Play", and
    // "PLAY" finds nothing.
    EXPECT_EQ (tagsOf (root), juce::StringArray ({ "Play=3", "Stop=2", "play=4" }));
    EXPECT_EQ (tools().GetChildValue (root, "Play"), "3");
    EXPECT_EQ (tools().GetChildValue (root, "play"), "4");
    EXPECT_EQ (tools().GetChildValue (root, "PLAY"), "");
    EXPECT_EQ (tools().GetChildValue (root, "Missing"), "");
}

TEST_F (StringToolsTest, GetChildValueOfAChildWithoutTheAttributeIsEmpty)
{
    root.createNewChildElement ("Bare")->setAttribute ("other", "9");
    root.addTextElement ("loose text");
    // A match without the value attribute reads as empty, and the text element is ignored.
    EXPECT_EQ (tools().GetChildValue (root, "Bare"), "");
    EXPECT_EQ (tools().GetChildValue (root, ""), "");
}

TEST_F (StringToolsTest, RemoveChildElementRemovesOnlyTheFirstExactMatch)
{
    root.createNewChildElement ("Rec")->setAttribute (tools().GetValueAttributeName(), "a");
    root.createNewChildElement ("rec")->setAttribute (tools().GetValueAttributeName(), "b");
    root.createNewChildElement ("Rec")->setAttribute (tools().GetValueAttributeName(), "c");

    // Only the first exact "Rec" is removed, so "rec" and the later "Rec" remain.
    tools().RemoveChildElement (root, "Rec");
    EXPECT_EQ (tagsOf (root), juce::StringArray ({ "rec=b", "Rec=c" }));

    tools().RemoveChildElement (root, "REC");
    tools().RemoveChildElement (root, "Absent");
    EXPECT_EQ (tagsOf (root), juce::StringArray ({ "rec=b", "Rec=c" }));

    // After the removal, the first exact match is the child at index 1.
    EXPECT_EQ (StringTools::FindChildElement (root, "Rec"), root.getChildElement (1));
}
