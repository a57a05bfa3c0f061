// The administrative template (PolicyDefinitions\Brisvane.admx) read as what each policy writes in the
// registry in each state an administrator can choose, for tests that set the policies as an editor does.
#pragma once

#include "common/Files.h"
#include "tests/TestSupport.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

// One registry value as the template gives it: a decimal (REG_DWORD) or a string (REG_SZ, or
// REG_EXPAND_SZ where expandable). REG_NONE: the template gives none.
struct TemplateValue {
    DWORD type = REG_NONE;
    DWORD number = 0;
    std::wstring text;
};

// An element of a policy's options, which writes its own value while the policy is enabled.
struct TemplateElement {
    enum class Kind { Text, Enum, Decimal, Boolean, Other };
    std::wstring id;
    std::wstring key; // its policy's, unless it names its own
    std::wstring valueName;
    Kind kind = Kind::Other;
    DWORD type = REG_NONE; // text: REG_SZ or REG_EXPAND_SZ; decimal, boolean: REG_DWORD; enum: its items'
    bool required = false;
    std::vector<TemplateValue> items; // an enum's choices, in the editor's order
};

// A policy. Enabled, it writes `enabledValue` to `valueName` (when it has them) and each element's
// value; disabled, `disabledValue`, and an editor deletes the elements' values.
struct TemplatePolicy {
    std::wstring name;
    std::wstring key;
    std::wstring valueName; // empty: only its elements write
    TemplateValue enabledValue;
    TemplateValue disabledValue;
    std::wstring supportedOn;
    std::vector<TemplateElement> elements;
};

struct PolicyTemplate {
    std::vector<TemplatePolicy> policies;
    std::wstring error; // empty: read whole
};

namespace policy_template {

// Just enough XML for a template: elements, attributes and text; comments and declarations skipped.
struct Node {
    std::wstring name;
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    std::vector<Node> children;
    std::wstring text; // the text between its tags, its children's left out

    std::wstring Attribute(const wchar_t* wanted, const std::wstring& otherwise = L"") const {
        for (const auto& [attribute, value] : attributes)
            if (attribute == wanted)
                return value;
        return otherwise;
    }
    const Node* Child(const wchar_t* wanted) const {
        for (const Node& child : children)
            if (child.name == wanted)
                return &child;
        return nullptr;
    }
};

inline std::wstring Unescaped(const std::wstring& text) {
    static const std::pair<const wchar_t*, wchar_t> entities[] = {
        {L"&amp;", L'&'}, {L"&lt;", L'<'}, {L"&gt;", L'>'}, {L"&quot;", L'"'}, {L"&apos;", L'\''}};
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        bool replaced = false;
        for (const auto& [entity, character] : entities)
            if (text.compare(i, std::wcslen(entity), entity) == 0) {
                out += character;
                i += std::wcslen(entity) - 1;
                replaced = true;
                break;
            }
        if (!replaced)
            out += text[i];
    }
    return out;
}

class Parser {
public:
    explicit Parser(std::wstring text) : text_(std::move(text)) {}

    // The document's root element; an error names what broke it.
    Node Root(std::wstring& error) {
        Node root;
        SkipMarkup();
        if (!Element(root, error))
            return Node{};
        SkipMarkup();
        if (error.empty() && at_ < text_.size())
            error = L"text after the root element";
        return root;
    }

private:
    // Text, comments and declarations up to the next element's tag; the text kept where asked.
    void SkipMarkup(std::wstring* text = nullptr) {
        for (;;) {
            const size_t tag = std::min(text_.find(L'<', at_), text_.size());
            if (text)
                *text += Unescaped(text_.substr(at_, tag - at_));
            at_ = tag;
            if (at_ == text_.size())
                return;
            if (text_.compare(at_, 4, L"<!--") == 0)
                at_ = Past(L"-->");
            else if (text_.compare(at_, 2, L"<?") == 0)
                at_ = Past(L"?>");
            else
                return;
        }
    }
    size_t Past(const wchar_t* end) const {
        const size_t found = text_.find(end, at_);
        return found == std::wstring::npos ? text_.size() : found + std::wcslen(end);
    }
    std::wstring Name() {
        const size_t start = at_;
        while (at_ < text_.size() && !std::wcschr(L" \t\r\n/>=", text_[at_]))
            ++at_;
        return text_.substr(start, at_ - start);
    }
    void SkipBlanks() {
        while (at_ < text_.size() && std::wcschr(L" \t\r\n", text_[at_]))
            ++at_;
    }
    // The attributes after an element's name, up to its tag's end; false at a fault.
    bool Attributes(Node& node, std::wstring& error) {
        for (;;) {
            SkipBlanks();
            if (at_ >= text_.size() || text_[at_] == L'/' || text_[at_] == L'>')
                return true;
            const std::wstring name = Name();
            SkipBlanks();
            if (name.empty() || at_ + 1 >= text_.size() || text_[at_] != L'=') {
                error = L"a broken attribute in <" + node.name + L">";
                return false;
            }
            at_++;
            SkipBlanks();
            const wchar_t quote = at_ < text_.size() ? text_[at_] : 0;
            const size_t end = quote == L'"' || quote == L'\'' ? text_.find(quote, at_ + 1) : std::wstring::npos;
            if (end == std::wstring::npos) {
                error = L"an unquoted attribute " + name + L" in <" + node.name + L">";
                return false;
            }
            node.attributes.emplace_back(name, Unescaped(text_.substr(at_ + 1, end - at_ - 1)));
            at_ = end + 1;
        }
    }
    // The element whose tag starts here, with its children, through its end tag.
    bool Element(Node& node, std::wstring& error) {
        if (at_ >= text_.size()) {
            error = L"no element";
            return false;
        }
        at_++;
        node.name = Name();
        if (!Attributes(node, error))
            return false;
        if (at_ >= text_.size()) {
            error = L"<" + node.name + L"> is cut short";
            return false;
        }
        if (text_.compare(at_, 2, L"/>") == 0) {
            at_ += 2;
            return true;
        }
        at_++;
        for (;;) {
            SkipMarkup(&node.text);
            if (at_ >= text_.size()) {
                error = L"<" + node.name + L"> is not closed";
                return false;
            }
            if (text_.compare(at_, 2, L"</") == 0) {
                at_ += 2;
                const std::wstring closed = Name();
                if (closed != node.name) {
                    error = L"<" + node.name + L"> closed by </" + closed + L">";
                    return false;
                }
                at_ = Past(L">");
                return true;
            }
            node.children.emplace_back();
            if (!Element(node.children.back(), error))
                return false;
        }
    }

    std::wstring text_;
    size_t at_ = 0;
};

// The value of a <decimal value=""/> or <string>...</string> child.
inline TemplateValue ValueOf(const Node* holder) {
    TemplateValue value;
    if (!holder)
        return value;
    if (const Node* decimal = holder->Child(L"decimal")) {
        value.type = REG_DWORD;
        value.number = static_cast<DWORD>(std::wcstoul(decimal->Attribute(L"value").c_str(), nullptr, 10));
    } else if (const Node* string = holder->Child(L"string")) {
        value.type = REG_SZ;
        value.text = string->text;
    }
    return value;
}

inline TemplateElement ElementOf(const Node& node, const std::wstring& policyKey) {
    TemplateElement element;
    element.id = node.Attribute(L"id");
    element.key = node.Attribute(L"key", policyKey);
    element.valueName = node.Attribute(L"valueName");
    element.required = node.Attribute(L"required") == L"true";
    if (node.name == L"text") {
        element.kind = TemplateElement::Kind::Text;
        element.type = node.Attribute(L"expandable") == L"true" ? REG_EXPAND_SZ : REG_SZ;
    } else if (node.name == L"decimal" || node.name == L"boolean") {
        element.kind = node.name == L"decimal" ? TemplateElement::Kind::Decimal : TemplateElement::Kind::Boolean;
        element.type = REG_DWORD;
    } else if (node.name == L"enum") {
        element.kind = TemplateElement::Kind::Enum;
        for (const Node& item : node.children)
            if (item.name == L"item")
                element.items.push_back(ValueOf(item.Child(L"value")));
        element.type = element.items.empty() ? REG_NONE : element.items.front().type;
    }
    return element;
}

inline TemplatePolicy PolicyOf(const Node& node) {
    TemplatePolicy policy;
    policy.name = node.Attribute(L"name");
    policy.key = node.Attribute(L"key");
    policy.valueName = node.Attribute(L"valueName");
    policy.enabledValue = ValueOf(node.Child(L"enabledValue"));
    policy.disabledValue = ValueOf(node.Child(L"disabledValue"));
    // Without values of its own, an editor writes 1 and 0 to a policy's value name.
    if (!policy.valueName.empty() && policy.enabledValue.type == REG_NONE && policy.disabledValue.type == REG_NONE) {
        policy.enabledValue = {REG_DWORD, 1, L""};
        policy.disabledValue = {REG_DWORD, 0, L""};
    }
    if (const Node* supported = node.Child(L"supportedOn"))
        policy.supportedOn = supported->Attribute(L"ref");
    if (const Node* elements = node.Child(L"elements"))
        for (const Node& element : elements->children)
            policy.elements.push_back(ElementOf(element, policy.key));
    return policy;
}

} // namespace policy_template

// The policies of a template's text, in its order.
inline PolicyTemplate ParsePolicyTemplate(const std::wstring& text) {
    PolicyTemplate read;
    const policy_template::Node root = policy_template::Parser(text).Root(read.error);
    if (!read.error.empty())
        return read;
    if (root.name != L"policyDefinitions") {
        read.error = L"the root is <" + root.name + L">, not <policyDefinitions>";
        return read;
    }
    if (const policy_template::Node* policies = root.Child(L"policies"))
        for (const policy_template::Node& policy : policies->children)
            if (policy.name == L"policy")
                read.policies.push_back(policy_template::PolicyOf(policy));
    return read;
}

// Where the build puts the template beside the test programs, as the package puts it beside Brisvane.
inline std::wstring PolicyTemplatePath() { return GetProgramFolder() + L"PolicyDefinitions\\Brisvane.admx"; }

// The template of a UTF-8 file, by default the shipped one.
inline PolicyTemplate ReadPolicyTemplate(const std::wstring& path = PolicyTemplatePath()) {
    const std::string bytes = ReadBytes(path);
    if (bytes.empty())
        return {{}, L"no template at " + path};
    return ParsePolicyTemplate(Utf8ToWide(bytes));
}
