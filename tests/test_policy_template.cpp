// The administrative template as the tests read it: its five policies, the values each writes in every
// state, and the reader on a small template of its own.
#include "background/Policy.h"
#include "tests/PolicyTemplate.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Kind = TemplateElement::Kind;

// One element a policy must declare. Its key is not listed, because ExpectElement holds each
// element to policy::Key.
struct ExpectedElement {
    const wchar_t* valueName;
    Kind kind;
    DWORD type;
    // Stays empty for a text element, so a text that is read with choices fails the comparison
    // too.
    std::vector<DWORD> items; // an enum's values
};

// What the template must say of one policy. Either the policy has a value name and writes its two
// states there, or the name is empty and only the elements write.
struct ExpectedPolicy {
    const wchar_t* name;
    const wchar_t* valueName; // empty: its elements write
    std::vector<ExpectedElement> elements;
};

// Checks one element as it was read against its row. The caller's trace names the policy and the
// one set here names the value, so a failure shows both.
void ExpectElement(const TemplateElement& element, const ExpectedElement& expected) {
    SCOPED_TRACE(Narrow(expected.valueName));
    EXPECT_EQ(element.valueName, expected.valueName);
    EXPECT_EQ(element.key, policy::Key);
    EXPECT_TRUE(element.kind == expected.kind);
    EXPECT_EQ(element.type, expected.type);
    EXPECT_TRUE(element.required);
    // The numbers are gathered first so that one comparison covers their count, order and values:
    // the placement's choices must read 0, 1, 2 in that order. Order matters because a choice is
    // picked by its index in the list.
    std::vector<DWORD> items;
    for (const TemplateValue& item : element.items) {
        EXPECT_EQ(item.type, REG_DWORD);
        items.push_back(item.number);
    }
    EXPECT_EQ(items, expected.items);
}

} // namespace

// Each policy under the policies' key, its switches writing 1 when enabled and 0 when disabled, its
// options the values background/Policy.h reads.
TEST(PolicyTemplate, HoldsTheFivePoliciesWithTheValuesBrisvaneReads) {
    // The rows stand in the template's own order, since policies and elements are matched by
    // index, not by name.
    const ExpectedPolicy expected[] = {
        {L"LogonPicture", L"",
         {{policy::Picture, Kind::Text, REG_EXPAND_SZ, {}}, {policy::Placement, Kind::Enum, REG_DWORD, {0, 1, 2}}}},
        {L"PicturesForAllShapes", policy::AllShapes, {}},
        {L"SharpSignIn", policy::SharpSignIn, {}},
        {L"Rotation", L"",
         {{policy::RotationFolder, Kind::Text, REG_EXPAND_SZ, {}}, {policy::RotationOrder, Kind::Enum, REG_DWORD, {0, 1}}}},
        {L"CheckForUpdates", policy::CheckForUpdates, {}},
    };
    const PolicyTemplate read = ReadPolicyTemplate();
    ASSERT_TRUE(read.error.empty()) << Narrow(read.error);
    // Must stop the test on a mismatch: the loop below uses one index for both lists.
    ASSERT_EQ(read.policies.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const TemplatePolicy& policy = read.policies[i];
        const ExpectedPolicy& wanted = expected[i];
        SCOPED_TRACE(Narrow(wanted.name));
        EXPECT_EQ(policy.name, wanted.name);
        EXPECT_EQ(policy.key, policy::Key);
        EXPECT_EQ(policy.valueName, wanted.valueName);
        EXPECT_FALSE(policy.supportedOn.empty());
        // Looks at the first character: the empty name begins with its terminating zero and takes
        // the other branch.
        if (*wanted.valueName) {
            EXPECT_EQ(policy.enabledValue.type, REG_DWORD);
            EXPECT_EQ(policy.enabledValue.number, 1u);
            EXPECT_EQ(policy.disabledValue.type, REG_DWORD);
            EXPECT_EQ(policy.disabledValue.number, 0u);
        } else {
            // REG_NONE says that the state writes no value of its own.
            EXPECT_EQ(policy.enabledValue.type, REG_NONE);
            EXPECT_EQ(policy.disabledValue.type, REG_NONE);
        }
        ASSERT_EQ(policy.elements.size(), wanted.elements.size());
        for (size_t e = 0; e < wanted.elements.size(); ++e)
            ExpectElement(policy.elements[e], wanted.elements[e]);
    }
}

// What a template may hold beyond ours: a comment with a policy's tag in it, entities, string values, an
// element under a key of its own, a plain text and a decimal, a switch with no values of its own.
TEST(PolicyTemplate, ReadsWhatTheSchemaAllows) {
    // The text begins with a byte order mark, and one attribute of the root is in single quotes.
    // The hex escape of the mark ends only at a character that is no hex digit, here the "<".
    const PolicyTemplate read = ParsePolicyTemplate(
        L"\xFEFF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
        L"<!-- <policy name=\"Commented\"> -->\r\n"
        L"<policyDefinitions revision='1.0' schemaVersion=\"1.0\">\r\n"
        L"  <policies>\r\n"
        L"    <policy name=\"Words\" class=\"Machine\" key=\"Software\\Policies\\A &amp; B\" valueName=\"Mode\">\r\n"
        L"      <supportedOn ref=\"own:SUPPORTED\"/>\r\n"
        L"      <enabledValue><string>on &lt;1&gt;</string></enabledValue>\r\n"
        L"      <elements>\r\n"
        L"        <text id=\"Name\" valueName=\"Name\" key=\"Software\\Other\"/>\r\n"
        L"        <decimal id=\"Count\" valueName=\"Count\" required=\"true\" minValue=\"1\"/>\r\n"
        L"      </elements>\r\n"
        L"    </policy>\r\n"
        L"    <policy name=\"Switch\" class=\"Machine\" key=\"Software\\Policies\\A\" valueName=\"On\"></policy>\r\n"
        L"  </policies>\r\n"
        L"</policyDefinitions>\r\n");
    ASSERT_TRUE(read.error.empty()) << Narrow(read.error);
    // Two, not three: the policy inside the comment must not count.
    ASSERT_EQ(read.policies.size(), 2u);
    const TemplatePolicy& words = read.policies[0];
    EXPECT_EQ(words.name, L"Words");
    EXPECT_EQ(words.key, L"Software\\Policies\\A & B");
    EXPECT_EQ(words.supportedOn, L"own:SUPPORTED");
    EXPECT_EQ(words.enabledValue.type, REG_SZ);
    EXPECT_EQ(words.enabledValue.text, L"on <1>");
    // Only the enabled value is given, so the disabled one stays absent; the 1 and 0 checked for
    // the second policy stand in where neither is given.
    EXPECT_EQ(words.disabledValue.type, REG_NONE);
    ASSERT_EQ(words.elements.size(), 2u);
    EXPECT_EQ(words.elements[0].key, L"Software\\Other");
    EXPECT_TRUE(words.elements[0].kind == Kind::Text);
    // Nothing marks this text as expandable, so it is a plain REG_SZ, unlike the REG_EXPAND_SZ
    // paths of Brisvane's own template.
    EXPECT_EQ(words.elements[0].type, REG_SZ);
    EXPECT_FALSE(words.elements[0].required);
    // An element without a key takes its policy's, with the entity already turned into "&".
    EXPECT_EQ(words.elements[1].key, words.key);
    EXPECT_TRUE(words.elements[1].kind == Kind::Decimal);
    EXPECT_EQ(words.elements[1].type, REG_DWORD);
    EXPECT_TRUE(words.elements[1].required);
    const TemplatePolicy& onOff = read.policies[1];
    EXPECT_EQ(onOff.enabledValue.number, 1u);
    EXPECT_EQ(onOff.disabledValue.type, REG_DWORD);
    EXPECT_EQ(onOff.disabledValue.number, 0u);
}

// A template an editor would refuse is said to be broken, not read as fewer policies.
TEST(PolicyTemplate, ABrokenTemplateSaysWhere) {
    // In turn: a tag closed by the wrong name, a text that ends too early, a value without quotes,
    // and a well-formed document with another root.
    const struct {
        const wchar_t* text;
        const wchar_t* error;
    } cases[] = {
        {L"<policyDefinitions><policies><policy name=\"A\"></policies></policyDefinitions>",
         L"<policy> closed by </policies>"},
        {L"<policyDefinitions><policies>", L"<policies> is not closed"},
        {L"<policyDefinitions><policy name=A/></policyDefinitions>", L"an unquoted attribute name in <policy>"},
        {L"<policyDefinitionResources/>", L"the root is <policyDefinitionResources>, not <policyDefinitions>"},
    };
    for (const auto& c : cases) {
        const PolicyTemplate read = ParsePolicyTemplate(c.text);
        EXPECT_EQ(read.error, c.error) << Narrow(c.text);
        // In the first case policy A has been opened before the error is met; it must not be
        // handed back.
        EXPECT_TRUE(read.policies.empty()) << Narrow(c.text);
    }
    // A missing file is told through the same error field, with the path that was tried.
    EXPECT_EQ(ReadPolicyTemplate(L"C:\\no such folder\\Brisvane.admx").error, L"no template at C:\\no such folder\\Brisvane.admx");
}
