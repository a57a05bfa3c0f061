#!/usr/bin/env python3
"""Checks the string tables (resources/Texts.h, resources/Texts.rc, resources/languages/*.rc): every id
has its English text, every language has each of English's texts with its placeholders and links, in
English's order, and the resource compiler reads every table as the language it is.

    CheckTexts.py RESOURCES             the tables' faults, one a line, each naming its file and id;
                                        exit 1 if any
    CheckTexts.py --faults FIXTURE      the same check finds each fault planted in a copy of a small
                                        set of tables (tests/fixtures-texts)
"""
import os
import re
import sys

ENGLISH = "languages/en.rc"
DEFINE = re.compile(r"^\s*#define\s+(IDS_\w+)\s+(\S+)")
INCLUDE = re.compile(r'^\s*#include\s+"(languages/[^"]+)"')
ENTRY = re.compile(r'^\s*(IDS_\w+)\s*,?\s*"((?:[^"]|"")*)"\s*(//.*)?$')
# What Language.cpp's FillPlaceholders replaces: %1 to %9, and %% for a percent sign.
PLACEHOLDER = re.compile(r"%([1-9%])")
LINK_OPEN = re.compile(r"<a[\s>]", re.I)
LINK_CLOSE = re.compile(r"</a\s*>", re.I)
ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "\\": "\\"}


class Table:
    """One language file as the resource compiler reads it."""

    def __init__(self, name):
        self.name = name
        self.code_page = False
        self.language = None
        self.entries = []  # (id, text, line number), in the file's order
        self.problems = []


def Unescaped(text, table, id):
    out, i = [], 0
    text = text.replace('""', '"')
    while i < len(text):
        if text[i] != "\\":
            out.append(text[i])
        elif i + 1 < len(text) and text[i + 1] in ESCAPES:
            out.append(ESCAPES[text[i + 1]])
            i += 1
        else:
            table.problems.append(f"{table.name}: {id} has a lone backslash (a backslash is written \\\\)")
            out.append("\\")
        i += 1
    return "".join(out)


def ReadTable(name, text):
    table = Table(name)
    inside = False
    for number, line in enumerate(text.splitlines(), 1):
        bare = line.strip()
        if re.match(r"#pragma\s+code_page\(65001\)$", bare):
            table.code_page = True
        elif bare.startswith("LANGUAGE ") and not inside:
            table.language = re.sub(r"\s+", "", bare[len("LANGUAGE "):])
        elif bare == "BEGIN" or bare == "{":
            inside = True
        elif bare == "END" or bare == "}":
            inside = False
        elif inside and bare and not bare.startswith("//"):
            entry = ENTRY.match(line)
            if entry:
                table.entries.append((entry.group(1), Unescaped(entry.group(2), table, entry.group(1)), number))
            else:
                table.problems.append(f"{name}: line {number} is no entry IDS_X \"text\": {bare}")
    if not table.code_page:
        table.problems.append(f"{name}: no #pragma code_page(65001), so its UTF-8 is read as another code page")
    if table.language is None:
        table.problems.append(f"{name}: no LANGUAGE line")
    return table


def ReadIds(header, problems):
    """Texts.h's ids: {id: number}; two ids of one number, or one id twice, are faults."""
    ids, owners = {}, {}
    for id, value in (m.groups() for m in map(DEFINE.match, header.splitlines()) if m):
        if id in ids:
            problems.append(f"Texts.h: {id} is defined twice")
            continue
        ids[id] = value
        if value in owners:
            problems.append(f"Texts.h: {owners[value]} and {id} share the number {value}")
        owners.setdefault(value, id)
    return ids


def Placeholders(text):
    return {match for match in PLACEHOLDER.findall(text)}


def Shown(placeholder):
    return "%" + placeholder if placeholder != "%" else "%%"


def CheckEntries(table, ids, problems):
    """Ids the file defines twice, ids Texts.h lacks, texts left empty."""
    seen = {}
    for id, text, number in table.entries:
        if id in seen:
            problems.append(f"{table.name}: {id} twice, on lines {seen[id]} and {number}")
        seen.setdefault(id, number)
        if id not in ids:
            problems.append(f"{table.name}: {id} is not defined in Texts.h")
        if not text:
            problems.append(f"{table.name}: {id} is empty")


def CheckAgainstEnglish(table, english, problems):
    """The same ids as English, in English's order, each with English's placeholders and links."""
    texts = {id: text for id, text, _ in reversed(table.entries)}
    english_texts = {id: text for id, text, _ in reversed(english.entries)}
    for id in english_texts:
        if id not in texts:
            problems.append(f"{table.name}: {id} is missing (en.rc has it)")
    for id, text in texts.items():
        if id not in english_texts:
            problems.append(f"{table.name}: {id} is not in en.rc")
            continue
        original = english_texts[id]
        for lost in sorted(Placeholders(original) - Placeholders(text)):
            problems.append(f"{table.name}: {id} lacks {Shown(lost)}, which en.rc has")
        for extra in sorted(Placeholders(text) - Placeholders(original)):
            problems.append(f"{table.name}: {id} has {Shown(extra)}, which en.rc lacks")
        for tag, pattern in (("<a>", LINK_OPEN), ("</a>", LINK_CLOSE)):
            if len(pattern.findall(text)) != len(pattern.findall(original)):
                problems.append(f"{table.name}: {id} has {len(pattern.findall(text))} {tag}, "
                                f"en.rc {len(pattern.findall(original))}")
    order = [id for id, _, _ in english.entries if id in texts]
    own = [id for id in dict.fromkeys(id for id, _, _ in table.entries) if id in english_texts]
    for mine, theirs in zip(own, order):
        if mine != theirs:
            problems.append(f"{table.name}: {mine} stands where en.rc has {theirs} (the ids go in en.rc's order)")
            break


def Check(files):
    """The faults of the tables in files ({path under resources/: text}), as sentences."""
    problems = []
    ids = ReadIds(files.get("Texts.h", ""), problems)
    if "Texts.h" not in files:
        problems.append("Texts.h: no such file")
    included = [m.group(1) for m in map(INCLUDE.match, files.get("Texts.rc", "").splitlines()) if m]
    for name in included:
        if name not in files:
            problems.append(f"Texts.rc: includes {name}, which does not exist")
    tables = [ReadTable(name, text) for name, text in sorted(files.items()) if name.startswith("languages/")]
    english = next((t for t in tables if t.name == ENGLISH), None)
    if english is None:
        return problems + [f"{ENGLISH}: no such file"]
    english_ids = {id for id, _, _ in english.entries}
    for id in ids:
        if id not in english_ids:
            problems.append(f"{ENGLISH}: {id} of Texts.h has no English text")
    speakers = {}
    for table in tables:
        problems += table.problems
        if table.name not in included:
            problems.append(f"{table.name}: not included by Texts.rc, so no program carries it")
        if table.language is not None and table.language in speakers:
            problems.append(f"{table.name}: its LANGUAGE {table.language} is {speakers[table.language]}'s too")
        speakers.setdefault(table.language, table.name)
        CheckEntries(table, ids, problems)
        if table is not english:
            CheckAgainstEnglish(table, english, problems)
    return problems


def ReadFiles(folder, problems):
    """Texts.h, Texts.rc and languages/*.rc of a folder, as {path under it: text}."""
    files = {}
    names = ["Texts.h", "Texts.rc"] + sorted("languages/" + name for name in os.listdir(os.path.join(folder, "languages"))
                                             if name.endswith(".rc"))
    for name in names:
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            continue
        with open(path, "rb") as file:
            data = file.read()
        try:
            files[name] = data.decode("utf-8")
        except UnicodeDecodeError as error:
            files[name] = data.decode("utf-8", errors="replace")
            problems.append(f"{name}: not UTF-8 ({error})")
    return files


# Faults planted in a copy of the fixture: (what, edits [(file, text replaced, its replacement)], what the
# check must say, all of it in one line).
FAULTS = [
    ("an id without English text", [("Texts.h", "#define IDS_FIX_KEY 1004", "#define IDS_FIX_KEY 1004\n#define IDS_FIX_NEW 1005")],
     [ENGLISH, "IDS_FIX_NEW", "no English text"]),
    ("a language lacks a text", [("languages/de.rc", '    IDS_FIX_QUOTE "Führen Sie ""Brisvane.com /policy"" als %1 aus."\n', "")],
     ["languages/de.rc", "IDS_FIX_QUOTE", "missing"]),
    ("a language has a text English lacks", [("Texts.h", "#define IDS_FIX_KEY 1004", "#define IDS_FIX_KEY 1004\n#define IDS_FIX_NEW 1005"),
                                            ("languages/de.rc", "END", '    IDS_FIX_NEW "Neu"\nEND')],
     ["languages/de.rc", "IDS_FIX_NEW", "not in en.rc"]),
    ("an id twice", [("languages/de.rc", "END", '    IDS_FIX_TITLE "Noch einmal"\nEND')],
     ["languages/de.rc", "IDS_FIX_TITLE", "twice"]),
    ("a placeholder lost", [("languages/de.rc", "%2 von %1", "%1")], ["languages/de.rc", "IDS_FIX_PARTS", "lacks %2"]),
    ("a placeholder more", [("languages/de.rc", "als %1 aus", "als %1 auf %3 aus")],
     ["languages/de.rc", "IDS_FIX_QUOTE", "has %3"]),
    ("a percent sign lost", [("languages/de.rc", "%1 %% fertig", "%1 fertig")], ["languages/de.rc", "IDS_FIX_PARTS", "lacks %%"]),
    ("a link lost", [("languages/de.rc", "<a>Seite</a>", "Seite")], ["languages/de.rc", "IDS_FIX_LINK", "0 <a>"]),
    ("a link not closed", [("languages/de.rc", "<a>Seite</a>", "<a>Seite")], ["languages/de.rc", "IDS_FIX_LINK", "0 </a>"]),
    ("an empty text", [("languages/de.rc", '"Titel"', '""')], ["languages/de.rc", "IDS_FIX_TITLE", "empty"]),
    ("another order", [("languages/de.rc", '    IDS_FIX_TITLE "Titel"\n', ""),
                       ("languages/de.rc", "END", '    IDS_FIX_TITLE "Titel"\nEND')],
     ["languages/de.rc", "IDS_FIX_PARTS", "en.rc has IDS_FIX_TITLE"]),
    ("no code page", [("languages/de.rc", "#pragma code_page(65001)\n", "")], ["languages/de.rc", "code_page(65001)"]),
    ("no LANGUAGE", [("languages/de.rc", "LANGUAGE LANG_GERMAN, SUBLANG_GERMAN\n", "")], ["languages/de.rc", "no LANGUAGE"]),
    ("two files of one LANGUAGE", [("languages/de.rc", "LANG_GERMAN, SUBLANG_GERMAN", "LANG_ENGLISH, SUBLANG_ENGLISH_US")],
     ["languages/en.rc", "languages/de.rc", "LANG_ENGLISH,SUBLANG_ENGLISH_US"]),
    ("a file not included", [("Texts.rc", '#include "languages/de.rc"\n', "")], ["languages/de.rc", "not included"]),
    ("an include of no file", [("Texts.rc", '"languages/de.rc"', '"languages/fr.rc"')], ["Texts.rc", "languages/fr.rc"]),
    ("an undefined id", [("languages/de.rc", "END", '    IDS_FIX_NOWHERE "Nirgends"\nEND')],
     ["languages/de.rc", "IDS_FIX_NOWHERE", "not defined in Texts.h"]),
    ("two ids of one number", [("Texts.h", "IDS_FIX_LINK 1003", "IDS_FIX_LINK 1002")],
     ["Texts.h", "IDS_FIX_QUOTE", "IDS_FIX_LINK", "1002"]),
    ("a backslash not doubled", [("languages/de.rc", "HKEY_LOCAL_MACHINE\\\\Software", "HKEY_LOCAL_MACHINE\\Software")],
     ["languages/de.rc", "IDS_FIX_KEY", "backslash"]),
    ("a quote not doubled", [("languages/de.rc", '""Brisvane.com /policy""', '"Brisvane.com /policy"')],
     ["languages/de.rc", "line", "IDS_FIX_QUOTE"]),
]


def PlantedFaultsAreFound(files):
    missed = [f"the fixture itself: {problem}" for problem in Check(files)]
    for what, edits, said in FAULTS:
        planted = dict(files)
        for name, old, new in edits:
            if old not in planted.get(name, ""):
                missed.append(f"{what}: {name} has no {old!r} to change")
            planted[name] = planted.get(name, "").replace(old, new, 1)
        problems = Check(planted)
        if not any(all(part in problem for part in said) for problem in problems):
            missed.append(f"{what}: not found (the check said {problems})")
    # A file of a language that Texts.rc does not carry: a copy of German under another name.
    grown = dict(files, **{"languages/de-AT.rc": files["languages/de.rc"].replace("SUBLANG_GERMAN", "SUBLANG_GERMAN_AUSTRIAN")})
    if not any("languages/de-AT.rc: not included" in problem for problem in Check(grown)):
        missed.append("a language file not included: not found")
    return missed


def main(arguments):
    faults = arguments[:1] == ["--faults"]
    if faults:
        arguments = arguments[1:]
    if len(arguments) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    problems = []
    files = ReadFiles(arguments[0], problems)
    problems += (PlantedFaultsAreFound if faults else Check)(files)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        return 1
    print("the planted faults are found" if faults else f"the {len([f for f in files if f.startswith('languages/')])} "
          "string tables have every text with its placeholders")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
