/*
 * Builds definition trees in memory and checks how the shared translation table loads them,
 * exports them as XML and edits the entry of the selected joystick. Entries are found by one
 * 32-bit key, the vendor id in the high half and the product id in the low half. A row pairs a
 * default input with the input that replaces it. The tests reach the table through GetInstance, so
 * their counts hold only if it starts each test without entries.
 */
#include "data/NDefNode.h"
#include "tests/input/InputTestSupport.h"

#include <string>

namespace
{
class NDeviceTranslationsTest : public InputTest
{
protected:
    static NDefNode Node(const char* name) 
    {
        NDefNode node;
        node.SetName(NHashedString::FromText(name));
        return node;
    }
    // Passing null for key leaves the third attribute out, and value is then not used.
    static NDefNode Input(const char* name, const char* type, const char* code, const char* key, const char* value)
    {
        NDefNode node = Node(name);
        node.SetAttribute(NHashedString::FromText("Type"), type);
        node.SetAttribute(NHashedString::FromText("Input"), code);
        if (key)
            node.SetAttribute(NHashedString::FromText(key), value);
        return node;
    }
    static NDefNode Row(const NDefNode& from, const NDefNode& to)
    {
        NDefNode row = Node("Translation");
        row.AddChild(from);
        row.AddChild(to);
        return row;
    }
};

TEST_F(NDeviceTranslationsTest, LoadsDevicesFromADefinitionTree)
{
    // The ids are hexadecimal text: "054c" and "05c4" make the key 0x054c05c4 looked up below.
    NDefNode device = Node("Device");
    device.SetAttribute(NHashedString::FromText("VID"), "054c");
    device.SetAttribute(NHashedString::FromText("PID"), "05c4");
    device.SetAttribute(NHashedString::FromText("Name"), "Pad \"A\" & <B>");
    // The two type names differ in case on purpose: "BUTTON" must still load as kButton.
    device.AddChild(Row(Input("DefInput", "button", "3", "Index", "0"), Input("NewInput", "BUTTON", "3", "Index", "1")));
    device.AddChild(Row(Input("DefInput", "axis", "6", "Speed", "-1"), Input("NewInput", "Axis", "7", "Speed", "-1")));
    // Neither half of this row is usable, yet the row is kept, so the count below is 3 and not 2.
    device.AddChild(Row(Input("DefInput", "hat", "32", nullptr, nullptr), Node("Other")));
    NDefNode devices = Node("Devices");
    devices.AddChild(device);
    NDefNode empty = Node("Device");
    // 0x12345 keeps its low 16 bits, 0x2345. With no PID the low half of the key is 0, which gives
    // 0x23450000.
    empty.SetAttribute(NHashedString::FromText("VID"), "12345"); // cut to 16 bits
    empty.SetAttribute(NHashedString::FromText("Name"), "Empty");
    devices.AddChild(empty);
    NDefNode root = Node("DeviceTranslations");
    root.AddChild(devices);

    NDeviceTranslations* table = NDeviceTranslations::GetInstance();
    table->Load(root);
    const NDeviceTranslationSet& entry = table->Find(0x054c05c4);
    // An assertion rather than an expectation, because the lines after it index rows 0 to 2.
    ASSERT_EQ(entry.mRows.GetCount(), 3u);
    EXPECT_EQ(entry.mRows[0].mNewInput.mKind, NControlBinding::kButton);
    EXPECT_EQ(entry.mRows[0].mNewInput.GetIndex(), 1);
    EXPECT_EQ(entry.mRows[1].mDefaultInput.GetDirection(), -1.0f);
    EXPECT_EQ(entry.mRows[2].mDefaultInput.mKind, 0); // an unknown type matches nothing
    EXPECT_EQ(entry.mRows[2].mNewInput.mKind, 0);     // a missing child reads empty
    EXPECT_TRUE(table->GetMap().Contains(0x23450000));

    // Loading again appends the rows again.
    table->Load(root);
    // The 3 rows of the first load plus the same 3 again: duplicates are not merged.
    EXPECT_EQ(table->Find(0x054c05c4).mRows.GetCount(), 6u);
    EXPECT_EQ(table->Find(0x11112222).mRows.GetCount(), 0u);
    EXPECT_FALSE(table->GetMap().Contains(0x11112222)); // Find never inserts
}

TEST_F(NDeviceTranslationsTest, ExportsXmlWithEscapedNames)
{
    NDeviceTranslations* table = NDeviceTranslations::GetInstance();
    // The entry is filled completely before the next FindOrAdd, so the test does not depend on
    // this reference surviving another insertion.
    NDeviceTranslationSet& pad = table->FindOrAdd(NDeviceTranslations::MakeKey(0x054c, 0x05c4));
    pad.mName = "Pad \"A\" & <B>";
    pad.mRows.Add(NDeviceTranslation{NControlBinding::MakeButton(3, 0), NControlBinding::MakeAxis(7, -1.0f)});
    // An empty default binding writes no definput element, while the row itself is still exported.
    pad.mRows.Add(NDeviceTranslation{NControlBinding(), NControlBinding::MakeButton(3, 2)});
    // Added last but expected first in the text, ahead of the larger key 0x054c05c4. Having no
    // rows, it still gets an opening and a closing tag.
    table->FindOrAdd(NDeviceTranslations::MakeKey(0x045e, 0x028e)).mName = "Empty";
    const std::string expected =
        "<devices>\r\n"
        "\t<device vid=\"045e\" pid=\"028e\" name=\"Empty\">\r\n"
        "\t</device>\r\n"
        "\t<device vid=\"054c\" pid=\"05c4\" name=\"Pad &quot;A&quot; &amp; &lt;B&gt;\">\r\n"
        "\t\t<translation>\r\n"
        "\t\t\t<definput type=\"button\" input=\"3\" index=\"0\" />\r\n"
        "\t\t\t<newinput type=\"axis\" input=\"7\" speed=\"-1.000000\" />\r\n"
        "\t\t</translation>\r\n"
        "\t\t<translation>\r\n"
        "\t\t\t<newinput type=\"button\" input=\"3\" index=\"2\" />\r\n"
        "\t\t</translation>\r\n"
        "\t</device>\r\n"
        "</devices>\r\n";
    EXPECT_EQ(std::string(table->BuildXml().GetText()), expected);
}

TEST_F(NDeviceTranslationsTest, ActiveDeviceRowsAndName)
{
    mDevices.AddJoystick(0x054c, 0x05c4, "Wireless Controller");
    Handler()->InitInputDevices();
    NDeviceTranslations* table = NDeviceTranslations::GetInstance();
    // Nothing selected: the key (0, 0).
    table->SetActiveDeviceRow(NControlBinding::MakeButton(3, 0), NControlBinding::MakeButton(3, 1));
    EXPECT_EQ(table->Find(0).mRows.GetCount(), 1u);
    Handler()->SelectJoystick(0);
    // The same call now writes under the selected pad's key. A count of 1 there, and still 1 under
    // key 0, shows that the two entries stay separate.
    table->SetActiveDeviceRow(NControlBinding::MakeButton(3, 0), NControlBinding::MakeButton(3, 1));
    table->SetActiveDeviceName();
    EXPECT_EQ(table->GetActiveDevice().mRows.GetCount(), 1u);
    EXPECT_STREQ(table->GetActiveDevice().mName.GetText(), "Wireless Controller");
    table->ClearActiveDevice();
    EXPECT_EQ(table->GetActiveDevice().mRows.GetCount(), 0u);
    // Clearing empties the active device's rows only; the row stored under key 0 stays.
    EXPECT_EQ(table->Find(0).mRows.GetCount(), 1u);
}

TEST_F(NDeviceTranslationsTest, DamagedDefinitionBytesLoadWhatWasRead)
{
    const uint8_t bytes[] = {'N', 'D', 'D', 0, 1, 0, 0, 0, 200, 0, 0, 0, 'x'};
    // The load reports failure through its return value, and the map must gain no entry from it.
    // The check counts the whole map, so an entry left by another test would also break it.
    EXPECT_FALSE(NDeviceTranslations::GetInstance()->LoadFileBytes(bytes));
    EXPECT_EQ(NDeviceTranslations::GetInstance()->GetMap().GetCount(), 0u);
}
} // namespace
