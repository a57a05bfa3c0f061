#!/usr/bin/env python3
"""Checks the administrative template (resources/PolicyDefinitions) against itself and against
background/Policy.h: what an editor would refuse to load, or a policy that would write a value the
program never reads. Each language's texts (<culture>/Brisvane.adml) hold every string and presentation
the ADMX names, and the same ones as English's (en-US).

    CheckPolicyTemplate.py ADMX ADML... POLICY_H  the template's faults, one a line; exit 1 if any
    CheckPolicyTemplate.py --faults ADMX ADML... POLICY_H
                                                  the same check finds each fault planted in a copy
"""
import os
import re
import sys
import xml.etree.ElementTree as ET

NS = "{http://schemas.microsoft.com/GroupPolicy/2006/07/PolicyDefinitions}"
REFERENCE = re.compile(r"^\$\((string|presentation)\.([^)]+)\)$")
# The presentation control that shows each kind of element.
CONTROL_OF = {"text": "textBox", "enum": "dropdownList", "decimal": "decimalTextBox", "boolean": "checkBox",
              "list": "listBox", "multiText": "multiTextBox"}


def PolicyNames(header):
    """Policy.h's key and value names, those of its namespace policy: {constant: text}, its strings
    unescaped as C++ reads them."""
    names = {}
    block = re.search(r"namespace policy \{(.*?)\} // namespace policy", header, re.S)
    for constant, text in re.findall(r'inline constexpr wchar_t (\w+)\[\] = L"((?:[^"\\]|\\.)*)";',
                                     block.group(1) if block else ""):
        names[constant] = re.sub(r"\\(.)", r"\1", text)
    return names


def Local(ref, prefix):
    """A reference's name in this file, or None when it names another template's."""
    if ":" not in ref:
        return ref
    own, name = ref.split(":", 1)
    return name if own == prefix else None


def CheckHeader(admx, problems):
    if admx.tag != NS + "policyDefinitions":
        problems.append(f"the ADMX's root is {admx.tag}, not policyDefinitions")
        return None
    for attribute in ("revision", "schemaVersion"):
        if admx.get(attribute) != "1.0":
            problems.append(f"policyDefinitions {attribute} is {admx.get(attribute)}, not 1.0")
    target = admx.find(f"{NS}policyNamespaces/{NS}target")
    if target is None or not target.get("prefix") or not target.get("namespace"):
        problems.append("no target namespace with a prefix")
        return None
    resources = admx.find(f"{NS}resources")
    if resources is None or not resources.get("minRequiredRevision"):
        problems.append("no resources minRequiredRevision")
    return target.get("prefix")


def CheckResources(admx, adml, problems):
    """Every string and presentation the ADMX names is in the ADML, and each presentation's controls
    show elements of the policy that uses it."""
    strings = {s.get("id") for s in adml.iter(NS + "string")}
    presentations = {p.get("id"): p for p in adml.iter(NS + "presentation")}
    for element in admx.iter():
        for attribute, value in element.attrib.items():
            match = REFERENCE.match(value)
            if not match:
                continue
            kind, name = match.groups()
            if kind == "string" and name not in strings:
                problems.append(f"string id {name} ({element.tag[len(NS):]} {attribute}) is missing from the ADML")
            if kind == "presentation" and name not in presentations:
                problems.append(f"presentation id {name} is missing from the ADML")
    for policy in admx.iter(NS + "policy"):
        match = REFERENCE.match(policy.get("presentation", ""))
        if not match or match.group(2) not in presentations:
            continue
        elements = policy.find(NS + "elements")
        shown = {e.get("id"): CONTROL_OF.get(e.tag[len(NS):]) for e in (elements if elements is not None else [])}
        for control in presentations[match.group(2)]:
            tag, ref = control.tag[len(NS):], control.get("refId")
            if ref is None:
                continue
            if shown.get(ref) != tag:
                problems.append(f"presentation {match.group(2)}: {tag} {ref} shows no {tag}'s element of "
                                f"policy {policy.get('name')}")
            elif tag != "dropdownList" and not (control.findtext(NS + "label") or "").strip():
                problems.append(f"presentation {match.group(2)}: {tag} {ref} has no label")
            elif tag == "dropdownList" and not (control.text or "").strip():
                problems.append(f"presentation {match.group(2)}: dropdownList {ref} has no label")


def CheckReferences(admx, prefix, problems):
    """Categories and supportedOn references resolve to this file's definitions."""
    categories = {c.get("name") for c in admx.iter(NS + "category")}
    supported = {d.get("name") for d in admx.iter(NS + "definition")}
    for parent in admx.iter(NS + "parentCategory"):
        name = Local(parent.get("ref", ""), prefix)
        if name is not None and name not in categories:
            problems.append(f"category {parent.get('ref')} is not defined")
    for policy in admx.iter(NS + "policy"):
        on = policy.find(NS + "supportedOn")
        if on is None:
            problems.append(f"policy {policy.get('name')} has no supportedOn")
            continue
        name = Local(on.get("ref", ""), prefix)
        if name is not None and name not in supported:
            problems.append(f"supportedOn {on.get('ref')} of policy {policy.get('name')} is not defined")


def CheckRegistry(admx, names, problems):
    """Every policy writes under Policy.h's key, only value names Policy.h reads, and all of them."""
    key = names.get("Key")
    values = {text for constant, text in names.items() if constant != "Key"}
    written = set()
    policies = list(admx.iter(NS + "policy"))
    if len({p.get("name") for p in policies}) != len(policies):
        problems.append("two policies share a name")
    for policy in policies:
        name = policy.get("name")
        if policy.get("class") != "Machine":
            problems.append(f"policy {name} is of class {policy.get('class')}, not Machine")
        if not policy.get("explainText"):
            problems.append(f"policy {name} has no explainText")
        writers = [policy] + list(policy.iterfind(f"{NS}elements/*"))
        for writer in writers:
            # An element writes under its policy's key unless it names its own.
            written_key = writer.get("key", policy.get("key"))
            if written_key != key:
                problems.append(f"policy {name} writes under {written_key}, not {key}")
            value = writer.get("valueName")
            if value is None:
                continue
            written.add(value)
            if value not in values:
                problems.append(f"policy {name} writes value {value}, which background/Policy.h does not name")
    for value in sorted(values - written):
        problems.append(f"no policy writes value {value} of background/Policy.h")


def CheckTexts(admx, culture, adml_text, problems):
    """One language's texts: well-formed, and every string and presentation the ADMX names there.
    Returns the ADML read, or None."""
    said = []
    try:
        adml = ET.fromstring(adml_text)
    except ET.ParseError as error:
        problems.append(f"{culture}: the ADML is not well-formed XML: {error}")
        return None
    if adml.tag != NS + "policyDefinitionResources":
        said.append(f"the ADML's root is {adml.tag}, not policyDefinitionResources")
    if admx is not None:
        CheckResources(admx, adml, said)
    for string in adml.iter(NS + "string"):
        if not (string.text or "").strip():
            said.append(f"string id {string.get('id')} is empty")
    problems += [f"{culture}: {problem}" for problem in said]
    return adml


def Shape(adml):
    """What a language's ADML must share with English's: its string ids, and each presentation's
    controls with the elements they show."""
    strings = sorted(s.get("id") for s in adml.iter(NS + "string"))
    presentations = {p.get("id"): [(c.tag[len(NS):], c.get("refId")) for c in p]
                     for p in adml.iter(NS + "presentation")}
    return strings, presentations


def CheckLikeEnglish(culture, adml, english, problems):
    strings, presentations = Shape(adml)
    english_strings, english_presentations = Shape(english)
    for name in sorted(set(english_strings) - set(strings)):
        problems.append(f"{culture}: string id {name} of en-US is missing")
    for name in sorted(set(strings) - set(english_strings)):
        problems.append(f"{culture}: string id {name} is not in en-US")
    for name in sorted(set(strings)):
        if strings.count(name) > 1:
            problems.append(f"{culture}: string id {name} twice")
    for name, controls in sorted(english_presentations.items()):
        if name not in presentations:
            problems.append(f"{culture}: presentation id {name} of en-US is missing")
        elif presentations[name] != controls:
            problems.append(f"{culture}: presentation {name} has controls {presentations[name]}, en-US {controls}")
    for name in sorted(set(presentations) - set(english_presentations)):
        problems.append(f"{culture}: presentation id {name} is not in en-US")


def Check(admx_text, adml_texts, header):
    """The template's faults, as sentences; adml_texts: {culture: text}, en-US among them."""
    problems = []
    try:
        admx = ET.fromstring(admx_text)
    except ET.ParseError as error:
        problems.append(f"the ADMX is not well-formed XML: {error}")
        admx = None
    admls = {culture: CheckTexts(admx, culture, text, problems) for culture, text in adml_texts.items()}
    if "en-US" not in adml_texts:
        problems.append("en-US: no English texts")
    elif admls["en-US"] is not None:
        for culture, adml in admls.items():
            if adml is not None and culture != "en-US":
                CheckLikeEnglish(culture, adml, admls["en-US"], problems)
    if admx is None:
        return problems
    names = PolicyNames(header)
    if "Key" not in names:
        return problems + ["background/Policy.h names no Key"]
    prefix = CheckHeader(admx, problems)
    CheckReferences(admx, prefix, problems)
    CheckRegistry(admx, names, problems)
    return problems


# Faults planted in a copy of the template: (what, file, text replaced, its replacement, what the check says).
FAULTS = [
    ("a string missing", "adml", '<string id="SharpSignIn_Explain">', '<string id="SharpSignIn_Explained">',
     "string id SharpSignIn_Explain"),
    ("a presentation missing", "adml", '<presentation id="Rotation">', '<presentation id="Rotations">',
     "presentation id Rotation is missing"),
    ("a control for another element", "adml", 'refId="Placement"', 'refId="Placement2"',
     "dropdownList Placement2 shows no"),
    ("a value name misspelt", "admx", 'valueName="SharpSignIn"', 'valueName="SharpSignon"',
     "writes value SharpSignon"),
    ("another key", "admx", 'key="Software\\Policies\\Quillmoth\\Brisvane"\n            valueName="CheckForUpdates"',
     'key="Software\\Policies\\Quillmoth\\Brisvan"\n            valueName="CheckForUpdates"',
     "writes under Software\\Policies\\Quillmoth\\Brisvan,"),
    ("a category undefined", "admx", '<parentCategory ref="Quillmoth"/>', '<parentCategory ref="Quilmoth"/>',
     "category Quilmoth is not defined"),
    ("a supportedOn undefined", "admx", '<supportedOn ref="SUPPORTED_Windows7"/>',
     '<supportedOn ref="SUPPORTED_Windows8"/>', "supportedOn SUPPORTED_Windows8"),
    ("not well-formed", "adml", "</stringTable>", "</stringTabel>", "the ADML is not well-formed"),
]


# Faults planted in one language's copy: (what, culture, text replaced, its replacement, what the check says).
TRANSLATION_FAULTS = [
    ("a translation lacks a string", "de-DE", '<string id="Rotation_Explain">', '<string id="Rotation_Explained">',
     "de-DE: string id Rotation_Explain"),
    ("a translation has a string English lacks", "de-DE", '<string id="Placement_Fit">', '<string id="Placement_Fits">',
     "de-DE: string id Placement_Fits is not in en-US"),
    ("a translation lacks a presentation", "ja-JP", '<presentation id="LogonPicture">', '<presentation id="Logon">',
     "ja-JP: presentation id LogonPicture"),
    ("a translation's control for another element", "ru-RU", 'refId="RotationOrder"', 'refId="Order"',
     "ru-RU: presentation Rotation has controls"),
    ("a translation's text empty", "fr-FR", '<string id="SharpSignIn">', '<string id="SharpSignIn"></string><string id="X">',
     "fr-FR: string id SharpSignIn is empty"),
    ("a translation not well-formed", "zh-CN", "</presentationTable>", "</presentationTabel>",
     "zh-CN: the ADML is not well-formed"),
]


def PlantedFaultsAreFound(admx_text, adml_texts, header):
    missed = []
    for what, where, old, new, said in FAULTS + [(w, c, o, n, s) for w, c, o, n, s in TRANSLATION_FAULTS]:
        texts = dict(adml_texts, admx=admx_text)
        where = "en-US" if where == "adml" else where
        if old not in texts.get(where, ""):
            missed.append(f"{what}: the template has no {old!r} in {where} to change")
            continue
        texts[where] = texts[where].replace(old, new, 1)
        admx = texts.pop("admx")
        problems = Check(admx, texts, header)
        if not any(said in problem for problem in problems):
            missed.append(f"{what}: not found (the check said {problems})")
    # And a value name the header gains, which no policy writes yet.
    grown = header.replace("} // namespace policy", 'inline constexpr wchar_t Extra[] = L"Extra";\n} // namespace policy')
    if not any("no policy writes value Extra" in p for p in Check(admx_text, adml_texts, grown)):
        missed.append("a value name of the header that no policy writes: not found")
    return missed


def main(arguments):
    faults = arguments[:1] == ["--faults"]
    if faults:
        arguments = arguments[1:]
    if len(arguments) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    read = lambda path: open(path, encoding="utf-8").read()
    # Each ADML is named by its folder, its culture.
    adml_texts = {os.path.basename(os.path.dirname(os.path.abspath(path))): read(path) for path in arguments[1:-1]}
    problems = (PlantedFaultsAreFound if faults else Check)(read(arguments[0]), adml_texts, read(arguments[-1]))
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        return 1
    print("the planted faults are found" if faults else "the template is sound")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
