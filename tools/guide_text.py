#!/usr/bin/env python3
"""The authors' guide as a plain text file that Notepad shows well: docs/guide.zh.md with its
Markdown marks taken out. Headings are underlined, tables become aligned columns, code blocks are
indented, and no line is wider than 100 columns (a CJK character takes two). UTF-8 with a
byte-order mark (Notepad then never guesses the code page) and CRLF line ends.

usage: guide_text.py GUIDE.md OUT.txt"""
import re
import sys
import unicodedata

WIDTH = 100
UNDERLINES = {1: "=", 2: "-", 3: "~"}
# Never at the start of a line, and never at the end of one.
CLOSING = set("，。、；：！？）》」』”’…,.;:!?)]")
OPENING = set("（《「『“‘([")


def width(text):
    """Columns on screen: CJK characters and full-width forms take two. Quotes such as “ and the
    ellipsis take one, as Notepad's Consolas draws them."""
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


def code(span):
    """A code span as plain text: as it stands, or in 「」 where its edges would be lost
    (a blank in it, or nothing but signs, such as ; or ,)."""
    if " " in span or not re.search(r"[0-9A-Za-z\u4e00-\u9fff]", span):
        return "「" + span + "」"
    return span


def inline(text):
    """Text without Markdown's inline marks: bold, code spans, links."""
    text = re.sub(r"\[([^\]]+)\]\(([^)]+)\)", r"\1（\2）", text)
    text = re.sub(r"`([^`]*)`", lambda m: code(m.group(1)), text)
    # 「」 set a span off by themselves: the blanks that did beside a Chinese character go.
    text = re.sub(r"(?<=[\u3000-\u9fff\uff00-\uffef]) 「", "「", text)
    text = re.sub(r"」 (?=[\u3000-\u9fff\uff00-\uffef])", "」", text)
    return text.replace("**", "")


def tokens(text):
    """Units a line may break between: words of Latin letters and digits, single CJK
    characters, blanks; punctuation stays with the word it belongs to."""
    units = re.findall(r" +|[\x21-\x7e]+|.", text)
    merged = []
    for unit in units:
        if merged and (unit[0] in CLOSING or merged[-1][-1] in OPENING) and not unit.startswith(" ") \
                and not merged[-1].endswith(" "):
            merged[-1] += unit
        else:
            merged.append(unit)
    return merged


def wrap(text, limit, indent=""):
    """Lines of at most `limit` columns; continuation lines start with `indent`."""
    lines, line = [], ""
    for unit in tokens(text):
        if line and width(line) + width(unit) > limit and not unit.isspace():
            lines.append(line.rstrip())
            line = indent
        if unit.isspace() and line.strip() == "":
            line = line if line else ""
            if line == indent:
                continue
        while width(unit) > limit - width(line) and width(line) <= width(indent):
            # A word longer than the line: cut it.
            cut = 0
            while cut < len(unit) and width(line) + width(unit[:cut + 1]) <= limit:
                cut += 1
            lines.append(line + unit[:cut])
            unit, line = unit[cut:], indent
        line += unit
    if line.strip() or not lines:
        lines.append(line.rstrip())
    return lines


def cells(row):
    """The cells of a table row; a | inside a code span is part of its cell."""
    row = row.strip()
    row = row[1:] if row.startswith("|") else row
    row = row[:-1] if row.endswith("|") else row
    parts, cell, in_code = [], "", False
    for c in row:
        if c == "`":
            in_code = not in_code
        if c == "|" and not in_code:
            parts.append(cell)
            cell = ""
        else:
            cell += c
    parts.append(cell)
    return [inline(p.strip()) for p in parts]


def table(rows):
    """Aligned columns within WIDTH: the widest columns give way first, cells wrap."""
    head, body = rows[0], rows[2:]
    count = len(head)
    body = [r + [""] * (count - len(r)) for r in body]
    widths = [max(width(r[i]) for r in [head] + body) for i in range(count)]
    gap = 2
    while sum(widths) + gap * (count - 1) > WIDTH:
        widest = widths.index(max(widths))
        widths[widest] -= 1
    out = []

    def emit(row):
        wrapped = [wrap(cell, widths[i]) for i, cell in enumerate(row)]
        for n in range(max(len(w) for w in wrapped)):
            parts = []
            for i, w in enumerate(wrapped):
                text = w[n] if n < len(w) else ""
                parts.append(text + " " * (widths[i] - width(text)) if i + 1 < count else text)
            out.append((" " * gap).join(parts).rstrip())
        return len(wrapped) > 0 and max(len(w) for w in wrapped) > 1

    emit(head)
    out.append((" " * gap).join("-" * w for w in widths))
    spaced = any(max(len(wrap(cell, widths[i])) for i, cell in enumerate(r)) > 1 for r in body)
    for n, row in enumerate(body):
        if spaced and n > 0:
            out.append("")
        emit(row)
    return out


def convert(markdown):
    out = []
    lines = markdown.replace("\r\n", "\n").split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        stripped = line.strip()
        if re.fullmatch(r"<!--.*-->", stripped):
            i += 1
            continue
        fence = re.match(r"^( *)```", line)
        if fence:
            indent = fence.group(1)
            i += 1
            while i < len(lines) and not lines[i].strip().startswith("```"):
                code = lines[i][len(indent):] if lines[i].startswith(indent) else lines[i].lstrip()
                out.append((indent + "    " + code).rstrip())
                i += 1
            i += 1
            continue
        heading = re.match(r"^(#{1,6}) +(.*)$", line)
        if heading:
            text = inline(heading.group(2))
            out.append(text)
            out.append(UNDERLINES.get(len(heading.group(1)), "~") * width(text))
            i += 1
            continue
        if stripped.startswith("|") and i + 1 < len(lines) and re.fullmatch(r"\|?[ :|-]+\|?", lines[i + 1].strip()):
            rows = []
            while i < len(lines) and lines[i].strip().startswith("|"):
                rows.append(cells(lines[i]))
                i += 1
            out.extend(table(rows))
            continue
        text = inline(line)
        item = re.match(r"^( *)(- |\d+\. )", text)
        indent = " " * (len(item.group(1)) + len(item.group(2))) if item else re.match(r"^ *", text).group(0)
        out.extend(wrap(text, WIDTH, indent) if width(text) > WIDTH else [text.rstrip()])
        i += 1
    while out and out[-1] == "":
        out.pop()
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.split("\n\n")[-1])
    with open(sys.argv[1], encoding="utf-8") as source:
        text = convert(source.read())
    with open(sys.argv[2], "w", encoding="utf-8-sig", newline="\r\n") as target:
        target.write(text)


if __name__ == "__main__":
    main()
