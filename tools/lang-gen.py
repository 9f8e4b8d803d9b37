#!/usr/bin/env python3
"""Writes the language packages from tools/lang-texts.tsv.

res/lang/lang.xml                  installed beside the program: every text id
                                   in Chinese ("0") and English ("1"), plus the
                                   other system languages, which reuse the
                                   English texts until translated.
res/img/resource/static/lang.xml   the copy built into the program: "0" and "1"
                                   with the ids marked "b" only.

Run from anywhere: python3 tools/lang-gen.py
--check writes nothing and fails when a package differs from what the table gives
(test.sh runs it, so a text added to one package alone is caught).
"""
import os
import sys
from xml.sax.saxutils import escape, quoteattr

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TEXTS = os.path.join(ROOT, "tools", "lang-texts.tsv")
INSTALLED = os.path.join(ROOT, "res", "lang", "lang.xml")
BUILTIN = os.path.join(ROOT, "res", "img", "resource", "static", "lang.xml")

# Languages the program picks from the system language, with their own names.
ENGLISH_BASED = [
    ("3", "Français"), ("4", "Deutsch"), ("5", "Ελληνικά"), ("8", "日本語"),
    ("9", "한국어"), ("11", "Polski"), ("12", "Português"), ("13", "Русский"),
    ("14", "Español"), ("-1", "العربية"),
]


def read_rows():
    rows = []
    with open(TEXTS, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 4 or fields[3] not in ("b", "x"):
                sys.exit(f"{TEXTS}:{n}: expected id, Chinese, English, b|x")
            text_id, zh, en, scope = fields
            rows.append(("" if text_id == "-" else text_id, zh, en, scope))
    return rows


def item(text_id, text):
    return ("    <Item><ID>%s</ID><Lang>%s</Lang><Abbr></Abbr><Describe></Describe></Item>\n"
            % (escape(text_id), escape(text)))


def language(lang_id, name, rows, column):
    out = ["  <Language id=%s name=%s>\n" % (quoteattr(lang_id), quoteattr(name))]
    for row in rows:
        text = row[column]
        if row[0] == "ID":
            text = name
        out.append(item(row[0], text))
    out.append("  </Language>\n")
    return "".join(out)


def package(languages):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<Language_package>\n'
            + "".join(languages) + "</Language_package>\n")


def write(path, content):
    if CHECK:
        with open(path, encoding="utf-8") as f:
            if f.read() != content:
                sys.exit(os.path.relpath(path, ROOT) + " differs from tools/lang-texts.tsv: "
                         "add the text to the table and run tools/lang-gen.py")
        return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(content)


def main():
    rows = read_rows()
    ids = [r[0] for r in rows if r[0]]
    duplicates = sorted({i for i in ids if ids.count(i) > 1})
    if duplicates:
        sys.exit("duplicate ids: " + ", ".join(duplicates))
    builtin = [r for r in rows if r[3] == "b"]

    write(BUILTIN, package([language("0", "简体中文", builtin, 1),
                            language("1", "English", builtin, 2)]))
    write(INSTALLED, package([language("0", "简体中文", rows, 1),
                              language("1", "English", rows, 2)]
                             + [language(i, name, rows, 2) for i, name in ENGLISH_BASED]))


CHECK = "--check" in sys.argv[1:]

if __name__ == "__main__":
    main()
