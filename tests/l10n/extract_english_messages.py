#!/usr/bin/env python3
"""Writes english_messages.tsv, the reference English texts of the catalogue.

Usage: extract_english_messages.py MESSAGES.md > english_messages.tsv

MESSAGES.md is the message list in Markdown: tables headed
  | Key | Parameters | English text | Where shown |
and one plural table headed
  | Key | Parameters | Count 1 (category one) | Other counts (category other) | Where shown |
Rows of other tables are ignored, so the whole document can be passed.

Output columns (tab separated, one row per text, sorted by key then form):
  key          the catalogue operation
  parameters   name:kind pairs in call order, comma separated ("-" for none)
  form         "text" (fixed or filled-in text), "one" / "other" (plural forms),
               or "label" (the text is the toolkit's standard label of a role)
  text         the text exactly as written, a line break shown as the two
               characters \\n; for "label" rows the role (cancel, delete,
               select-all, refresh, close)
"""
import re
import sys

PLAIN_HEADER = ["Key", "Parameters", "English text", "Where shown"]
PLURAL_HEADER = ["Key", "Parameters", "Count 1 (category one)",
                 "Other counts (category other)", "Where shown"]
LABEL_ROLES = [("select-all", "select-all"), ("cancel", "cancel"), ("delete", "delete"),
               ("refresh", "refresh"), ("close", "close")]


def cells(line):
    return [c.strip() for c in line.strip().strip("|").split("|")]


def key_of(cell):
    m = re.fullmatch(r"`(\w+)`", cell)
    if not m:
        raise ValueError(f"not a key cell: {cell!r}")
    return m.group(1)


def parameters_of(cell):
    if cell == "-":
        return "-"
    pairs = re.findall(r"`(\w+)` \((integer|text)\)", cell)
    if not pairs:
        raise ValueError(f"unreadable parameters: {cell!r}")
    return ",".join(f"{name}:{kind}" for name, kind in pairs)


def quoted(cell):
    if len(cell) < 2 or cell[0] != '"' or cell[-1] != '"':
        raise ValueError(f"not a quoted text: {cell!r}")
    return cell[1:-1]


def label_role(cell):
    for word, role in LABEL_ROLES:
        if word in cell:
            return role
    raise ValueError(f"no toolkit role in: {cell!r}")


def main():
    rows = {}
    table = None
    with open(sys.argv[1], encoding="utf-8") as source:
        for line in source:
            if not line.startswith("|"):
                table = None
                continue
            row = cells(line)
            if row == PLAIN_HEADER:
                table = "plain"
                continue
            if row == PLURAL_HEADER:
                table = "plural"
                continue
            if table is None or set(line.strip()) <= set("|-: "):
                continue
            key, params = key_of(row[0]), parameters_of(row[1])
            if table == "plural":
                rows[(key, "one")] = (params, quoted(row[2]))
                rows[(key, "other")] = (params, quoted(row[3]))
            elif row[2].startswith("plural:"):
                continue  # its forms are in the plural table
            elif row[2].startswith('"'):
                rows[(key, "text")] = (params, quoted(row[2]))
            else:
                rows[(key, "label")] = (params, label_role(row[2]))
    out = sys.stdout
    out.write("# key\tparameters\tform\ttext\n")
    for (key, form), (params, text) in sorted(rows.items()):
        if "\t" in text:
            raise ValueError(f"tab in text of {key}")
        out.write(f"{key}\t{params}\t{form}\t{text}\n")


if __name__ == "__main__":
    main()
