#include "core/NServiceXmlNode.h"

#include <gtest/gtest.h>

namespace
{

// <reply status="ok"><quillet key="k1"><quil_action>go</quil_action></quillet></reply>
NServiceXmlNode MakeReply()
{
    NServiceXmlNode reply;
    reply.GetAttributes().Set(NString("status"), NString("ok"));
    NServiceXmlNode& quillet = reply.GetChildren().FindOrInsert(NString("quillet"));
    quillet.GetAttributes().Set(NString("key"), NString("k1"));
    quillet.GetChildren().FindOrInsert(NString("quil_action")).GetText() = "go";
    return reply;
}

} // namespace

TEST(NServiceXmlNode, CopyIsDeepAndIndependent)
{
    NServiceXmlNode source = MakeReply();
    NServiceXmlNode copy;
    copy.GetText() = "stale";
    copy.GetChildren().FindOrInsert(NString("old"));
    copy = source;

    EXPECT_FALSE(copy.GetChildren().Contains(NString("old")));
    EXPECT_TRUE(copy.GetText().IsEmpty());
    const NServiceXmlNode& quillet = copy.GetChildren().Find(NString("quillet"));
    EXPECT_EQ(quillet.GetAttributes().Find(NString("key")), "k1");
    EXPECT_EQ(quillet.GetChildren().Find(NString("quil_action")).GetText(), "go");

    copy.GetChildren().Clear();
    copy.GetAttributes().Set(NString("status"), NString("changed"));
    EXPECT_EQ(source.GetChildren().GetCount(), 1u);
    EXPECT_EQ(source.GetChildren().Find(NString("quillet")).GetChildren().GetCount(), 1u);
    EXPECT_EQ(source.GetAttributes().Find(NString("status")), "ok");
}

TEST(NServiceXmlNode, LaterChildWithTheSameNameReplacesTheEarlier)
{
    NServiceXmlNode reply;
    NServiceXmlNode first;
    first.GetText() = "first";
    first.GetAttributes().Set(NString("only_first"), NString("1"));
    NServiceXmlNode second;
    second.GetText() = "second";
    reply.GetChildren().Set(NString("item"), first);
    reply.GetChildren().Set(NString("item"), second);
    ASSERT_EQ(reply.GetChildren().GetCount(), 1u);
    const NServiceXmlNode& item = reply.GetChildren().Find(NString("item"));
    EXPECT_EQ(item.GetText(), "second");
    EXPECT_EQ(item.GetAttributes().GetCount(), 0u);
}

TEST(NServiceXmlNode, MissingChildrenReadAsOneSharedEmptyNode)
{
    const NServiceXmlNode reply = MakeReply();
    const NServiceXmlNode& missing = reply.GetChildren().Find(NString("nothing"));
    EXPECT_EQ(missing.GetChildren().GetCount(), 0u);
    EXPECT_TRUE(missing.GetAttributes().Find(NString("key")).IsEmpty());
    EXPECT_TRUE(missing.GetChildren().Find(NString("quil_action")).GetText().IsEmpty());
}

TEST(NServiceXmlNode, AssigningANodeFromItsOwnSubtree)
{
    NServiceXmlNode reply = MakeReply();
    reply = reply.GetChildren().Find(NString("quillet"));
    EXPECT_EQ(reply.GetAttributes().Find(NString("key")), "k1");
    EXPECT_EQ(reply.GetChildren().Find(NString("quil_action")).GetText(), "go");
    const NServiceXmlNode& self = reply;
    reply = self;
    EXPECT_EQ(reply.GetChildren().GetCount(), 1u);
}
